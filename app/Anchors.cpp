/*
 * Computes each child's geometry afresh from its stored design rectangle and the container's
 * growth since the design size, so rounding does not build up over repeated resizes. The
 * constructor hooks the container's events, add() records a child and lays out at once, and later
 * Resize events run apply() again.
 */
#include "Anchors.h"

#include <QEvent>
#include <QWidget>

namespace zarn {

namespace {

// One axis: the start and length of a child whose container grew by `delta`.
std::pair<int, int> anchoredSpan(int start, int length, int delta, bool nearEdge, bool farEdge) {
    // Shrinking makes `delta` negative: length 30 with delta -40 gives 0, not -10.
    if (nearEdge && farEdge) return {start, qMax(0, length + delta)};
    if (farEdge) return {start + delta, length};
    // Integer halving drops the odd pixel: start 10 with delta 5 becomes 12.
    if (!nearEdge) return {start + delta / 2, length};  // anchored to neither: stays centred
    return {start, length};
}

}  // namespace

Anchors::Anchors(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_designSize(designSize) {
    container->installEventFilter(this);
}

void Anchors::add(QWidget* child, QRect designRect, int edges) {
    m_entries.append({child, designRect, edges});
    apply();
}

void Anchors::apply() {
    const int dx = m_container->width() - m_designSize.width();
    const int dy = m_container->height() - m_designSize.height();
    for (const Entry& e : m_entries) {
        const auto [x, w] = anchoredSpan(e.designRect.x(), e.designRect.width(), dx, e.edges & Left,
                                         e.edges & Right);
        const auto [y, h] = anchoredSpan(e.designRect.y(), e.designRect.height(), dy, e.edges & Top,
                                         e.edges & Bottom);
        e.child->setGeometry(x, y, w, h);
    }
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_container && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
}

}  // namespace zarn
