#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

namespace zarn {

// Keeps child widgets at their design distances from the edges they are anchored to while
// their container is resized: anchored to both left and right, a child stretches; anchored to
// the right only, it moves. The same holds vertically.
class Anchors : public QObject {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = Left | Top | Right | Bottom };

    // `designSize` is the container's client size the design places and sizes refer to.
    Anchors(QWidget* container, QSize designSize);

    // Places `child` at its design rectangle and keeps it anchored to `edges` from now on.
    void add(QWidget* child, QRect designRect, int edges);

    // Lays every child out for the container's current size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* child;
        QRect designRect;
        int edges;
    };
    QWidget* m_container;
    QSize m_designSize;
    QVector<Entry> m_entries;
};

}  // namespace zarn
