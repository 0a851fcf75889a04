/*
 * Shows one image in one of two modes, and paintEvent() tells them apart by whether m_reduced
 * holds a picture. Enlarged, it draws straight from m_image by m_factor; reduced, it draws the
 * copy scaled beforehand. Both modes end in setShownSize(), which fixes the widget's size, and
 * pixelAt() maps back through that size, so it needs no knowledge of the mode.
 */
#include "PixelCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zarn {

PixelCanvas::PixelCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PixelCanvas::setImage(const QImage& image) {
    m_image = image;
    m_reduced = QImage();
    showAtFactor(m_factor);
}

void PixelCanvas::showAtFactor(int factor) {
    m_factor = std::max(factor, 1);
    // Dropping the copy switches paintEvent() to the enlarged mode, and keeps showReduced() from
    // reusing a copy of an earlier image that had the same size.
    m_reduced = QImage();
    setShownSize(m_image.size() * m_factor);
}

void PixelCanvas::showReduced(QSize size) {
    if (m_image.isNull() || size.isEmpty()) return showAtFactor(1);
    // A later setImage() goes by this factor, so after a reduced view a new image first appears at
    // 1:1.
    m_factor = 1;
    // A reduced view is an overview: there smoothing shows more of the picture than dropped rows.
    if (m_reduced.size() != size)
        m_reduced = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setShownSize(size);
}

void PixelCanvas::setShownSize(QSize size) {
    if (m_image.isNull()) size = QSize(0, 0);
    if (m_shown != size) {
        m_shown = size;
        setFixedSize(size);
        updateGeometry();
    }
    // Needed even when the size is unchanged, since the image itself may be another.
    update();
}

QPoint PixelCanvas::pixelAt(QPoint point) const {
    if (m_image.isNull() || m_shown.isEmpty() || !QRect(QPoint(0, 0), m_shown).contains(point))
        return {-1, -1};
    // The product is taken in 64 bits because a coordinate times an image width can exceed an int.
    // For an image 100 wide shown at 400, x = 399 gives pixel 99.
    return {int(qint64(point.x()) * m_image.width() / m_shown.width()),
            int(qint64(point.y()) * m_image.height() / m_shown.height())};
}

void PixelCanvas::paintEvent(QPaintEvent* event) {
    if (m_image.isNull()) return;
    QPainter painter(this);
    if (!m_reduced.isNull()) {
        painter.drawImage(0, 0, m_reduced);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The image pixels that the exposed part shows, each drawn as a factor x factor square.
    const QRect exposed = event->rect() & QRect(QPoint(0, 0), m_shown);
    if (exposed.isEmpty()) return;
    const int f = m_factor;
    // A QRect made from two points includes both, so partly exposed pixels are drawn whole. At
    // factor 4, exposed columns 5 to 10 give source pixels 1 to 2 and target columns 4 to 11.
    const QRect source(QPoint(exposed.left() / f, exposed.top() / f),
                       QPoint(exposed.right() / f, exposed.bottom() / f));
    const QRect target(source.topLeft() * f, source.size() * f);
    painter.drawImage(target, m_image, source);
}

void PixelCanvas::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT pixelHovered(pixelAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PixelCanvas::leaveEvent(QEvent* event) {
    Q_EMIT pixelHovered({-1, -1});
    QWidget::leaveEvent(event);
}

}  // namespace zarn
