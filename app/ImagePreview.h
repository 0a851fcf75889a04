#pragma once

#include <QCache>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Commands.h"
#include "FileSystem.h"
#include "ItemTable.h"
#include "ResFormat.h"

class QAbstractItemView;
class QAction;
class QLabel;
class QScrollArea;
class QToolButton;

namespace zarn {

class PaletteView;
class PixelCanvas;

// A panel over the right side of the item table that shows the image of the current row of an
// image container. Hidden at start, so the window's controls keep their design places; Ctrl+P
// (toggleAction(), offered only while an image container is listed) or its close button shows
// and hides it. Images are decoded by the image library on demand, from the held container and
// the palette file, only while the panel is shown and only for the row the user rests on;
// decoded images are kept in a cache of at most kCacheBytes. An item that does not decode shows
// a mark and the decoder's reason.
//
// The image is shown to fit, at 1:1 or enlarged by a whole factor, always with sharp pixels
// (keys 0, 1, + and - once the picture has the focus; Ctrl and the mouse wheel). Below it the
// palette's 256 colours; the index and colour under the mouse are named. When the item's file
// in the export folder was changed since the Open, the changed picture is shown beside the
// original. The panel's left edge can be dragged; its width is kept as a share of the table's.
class ImagePreview : public QFrame {
    Q_OBJECT

public:
    static constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
    // The share of the table's cells the panel covers until the user drags its edge: about
    // 300 pixels at the window's design size.
    static constexpr double kDefaultShare = 0.385;
    static constexpr int kMinWidth = 160;  // dragging the edge narrows it no further
    static constexpr int kMaxZoom = 32;
    static constexpr int kFit = 0;  // the zoom that fits the picture into the panel

    // `heldSource` gives the container the window holds at the moment (a Save reopens it).
    // The panel lies over `table`'s right side and follows its current row.
    ImagePreview(std::function<InputFile*()> heldSource, QAbstractItemView* table, QWidget* parent);

    QAction* toggleAction() const { return m_toggle; }

    // An Open starts: nothing in the export folder is watched while it writes there.
    void openStarting();
    // After a completed Open: what the rows' items are (kept as the Open listed them, since a
    // Save relays the table out while the held container stays the source), the palette that
    // the export appends and the folder it exports into.
    void containerOpened(ContainerKind kind, const ItemTable& table, const ProgramFolders& folders,
                         FileSystem& fs);
    // After an Open that did not complete: nothing is shown until the next one.
    void containerFailed();

    // kFit or a whole factor.
    void setZoom(int zoom);
    void zoomIn();
    void zoomOut();
    int zoom() const { return m_zoom; }
    // The factor the original is shown at; 0 when fitting it needs a reduction.
    int shownFactor() const;
    QString zoomText() const;

    // What the panel shows, for tests: the decoded image (null when none) and the text under it;
    // the changed picture beside it and its file (empty when the item's file is unchanged).
    const QImage& shownImage() const { return m_shownImage; }
    QString statusText() const;
    const QImage& editedImage() const { return m_editedImage; }
    const QString& editedFile() const { return m_editedFile; }
    QString pointedText() const;
    qsizetype cachedBytes() const { return m_cache.totalCost(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Decoded {
        QImage image;  // 8-bit, its colour table the palette
        QString error;
    };
    struct ItemPlace {
        std::int32_t position;
        std::int32_t size;
    };

    void setOffered(bool offered);
    void currentRowChanged(int row);
    void placeOverTable();
    void showCurrent();
    void showEdited(int row);
    Decoded decode(int row) const;
    std::vector<std::uint8_t> exportedBytes(int row) const;
    void showImage(const QImage& image);
    void showMessage(const QString& text, bool isError);
    void applyZoom();
    void pointAt(const QImage& image, QPoint pixel);
    void pointAtPalette(int index);
    bool zoomKey(QKeyEvent* key);

    std::function<InputFile*()> m_heldSource;
    QAbstractItemView* m_table;
    QAction* m_toggle;
    QLabel* m_title;
    QToolButton* m_zoomOutButton;
    QToolButton* m_zoomInButton;
    QLabel* m_zoomLabel;
    QScrollArea* m_scroll;
    QLabel* m_originalCaption;
    PixelCanvas* m_original;
    QLabel* m_editedCaption;
    PixelCanvas* m_edited;
    QLabel* m_picture;  // the mark of an item without an image
    QLabel* m_status;
    PaletteView* m_paletteView;
    QLabel* m_pointed;
    QWidget* m_edge;
    QTimer m_decodeSoon;  // decodes once the row keys stop coming in
    QFileSystemWatcher m_watcher;

    bool m_listed = false;
    ContainerKind m_kind = ContainerKind::Text;
    std::vector<ItemPlace> m_places;
    std::vector<std::uint8_t> m_palette;
    QList<QRgb> m_paletteColours;
    QString m_paletteError;
    QString m_exportFolder;
    int m_row = -1;
    QCache<int, Decoded> m_cache{kCacheBytes};
    QImage m_shownImage;
    QImage m_editedImage;
    QString m_editedFile;
    int m_zoom = kFit;
    double m_widthShare = kDefaultShare;  // of the table's cells: the panel follows the window
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};

}  // namespace zarn
