#pragma once

#include <QList>
#include <QRgb>
#include <QWidget>

namespace zarn {

// The 256 colours of the game's palette as a 16 x 16 grid of swatches, index 0 at the top left
// and each row sixteen indices on (so the row is the index's high hex digit). One index can be
// marked (the one under the mouse in the image); hovering a swatch reports its index.
class PaletteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 16;
    static constexpr int kSwatchHeight = 8;

    explicit PaletteView(QWidget* parent = nullptr);

    // Up to 256 colours; none leaves the view empty.
    void setColours(const QList<QRgb>& colours);
    const QList<QRgb>& colours() const { return m_colours; }
    void setMarked(int index);
    int marked() const { return m_marked; }
    QRect swatchRect(int index) const;
    int indexAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The index under the mouse, -1 when it leaves the swatches.
    void indexHovered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<QRgb> m_colours;
    int m_marked = -1;
};

}  // namespace zarn
