#pragma once

#include <QCache>
#include <QFrame>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "ItemTable.h"
#include "ResFormat.h"

class QAbstractItemView;
class QAction;
class QLabel;

namespace zarn {

// A panel over the right side of the item table that shows the image of the current row of an
// image container. Hidden at start, so the window's controls keep their design places; Ctrl+P
// (toggleAction()) or its close button shows and hides it. Images are decoded by the image
// library on demand, from the held container and the palette file, only while the panel is
// shown and only for the row the user rests on; decoded images are kept in a cache of at most
// kCacheBytes. An item that does not decode shows a mark and the decoder's reason.
class ImagePreview : public QFrame {
    Q_OBJECT

public:
    static constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
    static constexpr int kWidth = 300;

    // `heldSource` gives the container the window holds at the moment (a Save reopens it).
    // The panel lies over `table`'s right side and follows its current row.
    ImagePreview(std::function<InputFile*()> heldSource, QAbstractItemView* table, QWidget* parent);

    QAction* toggleAction() const { return m_toggle; }

    // After a completed Open: what the rows' items are (kept as the Open listed them, since a
    // Save relays the table out while the held container stays the source) and the palette
    // that the export appends.
    void containerOpened(ContainerKind kind, const ItemTable& table, const std::string& paletteFile,
                         FileSystem& fs);
    // After an Open that did not complete: nothing is shown until the next one.
    void containerFailed();

    // What the panel shows, for tests: the decoded image (null when none) and the text under it.
    const QImage& shownImage() const { return m_shownImage; }
    QString statusText() const;
    qsizetype cachedBytes() const { return m_cache.totalCost(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Decoded {
        QImage image;
        QString error;
    };
    struct ItemPlace {
        std::int32_t position;
        std::int32_t size;
    };

    void currentRowChanged(int row);
    void placeOverTable();
    void showCurrent();
    Decoded decode(int row) const;
    void showImage(const QImage& image);
    void showMessage(const QString& text, bool isError);

    std::function<InputFile*()> m_heldSource;
    QAbstractItemView* m_table;
    QAction* m_toggle;
    QLabel* m_title;
    QLabel* m_picture;
    QLabel* m_status;
    QTimer m_decodeSoon;  // decodes once the row keys stop coming in

    bool m_listed = false;
    ContainerKind m_kind = ContainerKind::Text;
    std::vector<ItemPlace> m_places;
    std::vector<std::uint8_t> m_palette;
    QString m_paletteError;
    int m_row = -1;
    QCache<int, Decoded> m_cache{kCacheBytes};
    QImage m_shownImage;
};

}  // namespace zarn
