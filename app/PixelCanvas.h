#pragma once

#include <QImage>
#include <QWidget>

namespace zarn {

// Shows an image at a whole factor with every pixel a sharp square (no smoothing), or reduced to
// a smaller size when it is larger than the room. Only the part in sight is drawn, so a large
// image at a large factor costs no more than the screen. Reports the image pixel under the mouse.
class PixelCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PixelCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // A whole factor of 1 or more enlarges; showReduced() shows the image smaller than 1:1.
    void showAtFactor(int factor);
    void showReduced(QSize size);
    QSize shownSize() const { return m_shown; }

    // The image pixel at a point of the canvas; (-1, -1) outside the image.
    QPoint pixelAt(QPoint point) const;

    QSize sizeHint() const override { return m_shown; }

Q_SIGNALS:
    // The pixel under the mouse, (-1, -1) when it leaves the image.
    void pixelHovered(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setShownSize(QSize size);

    QImage m_image;
    QImage m_reduced;  // the image made smaller once, for a size below 1:1
    QSize m_shown;
    int m_factor = 1;
};

}  // namespace zarn
