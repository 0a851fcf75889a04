/*
 * Draws a list of colours as a grid and turns mouse positions back into list indices. The colour
 * list and the marked index are the only state; changing either schedules a repaint, which takes
 * its geometry from swatchRect(). Mouse moves go through indexAt() and leave as a signal, without
 * touching the mark.
 */
#include "PaletteView.h"

#include <QMouseEvent>
#include <QPainter>

namespace zarn {

namespace {
constexpr int kRows = 256 / PaletteView::kColumns;
}

PaletteView::PaletteView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events would come only while a button is held, and hovering would
    // report nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaletteView::setColours(const QList<QRgb>& colours) {
    m_colours = colours.mid(0, 256);
    // A shorter list can leave the mark past its end, where paintEvent() would ring a swatch that
    // is not drawn.
    if (m_marked >= m_colours.size()) m_marked = -1;
    update();
}

void PaletteView::setMarked(int index) {
    if (index < 0 || index >= m_colours.size()) index = -1;
    if (index == m_marked) return;
    m_marked = index;
    update();
}

QSize PaletteView::sizeHint() const { return {kColumns * 8 + 1, kRows * kSwatchHeight + 1}; }

QRect PaletteView::swatchRect(int index) const {
    // The columns share the width; the rounding goes into the swatches, never a gap at the right.
    const int width = std::max(this->width() - 1, kColumns);
    const int column = index % kColumns;
    // Both edges are rounded from the same formula, so each swatch ends where the next begins.
    // With 99 pixels to share, column 0 spans 0 to 6, column 1 spans 6 to 12 and column 15 ends at
    // 99.
    const int left = column * width / kColumns;
    const int right = (column + 1) * width / kColumns;
    return {left, (index / kColumns) * kSwatchHeight, right - left, kSwatchHeight};
}

int PaletteView::indexAt(QPoint point) const {
    const int width = std::max(this->width() - 1, kColumns);
    if (point.x() < 0 || point.y() < 0 || point.x() >= width || point.y() >= kRows * kSwatchHeight)
        return -1;
    const int index = (point.y() / kSwatchHeight) * kColumns + point.x() * kColumns / width;
    // With fewer than 256 colours the rest of the grid is blank and has no index.
    return index < m_colours.size() ? index : -1;
}

void PaletteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int index = 0; index < m_colours.size(); ++index)
        painter.fillRect(swatchRect(index), QColor::fromRgb(m_colours[index]));
    if (m_marked < 0) return;
    // The marked swatch gets a ring that shows on any colour: black inside white.
    const QRect swatch = swatchRect(m_marked);
    painter.setPen(QPen(Qt::white, 1));
    // This outline lies one pixel outside the swatch; the extra pixel in sizeHint() leaves room
    // for it at the right and bottom edges.
    painter.drawRect(swatch.adjusted(-1, -1, 0, 0));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void PaletteView::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT indexHovered(indexAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PaletteView::leaveEvent(QEvent* event) {
    Q_EMIT indexHovered(-1);
    QWidget::leaveEvent(event);
}

}  // namespace zarn
