/*
 * Shows the current row's image in a panel over the right side of the item table, with a changed
 * version from the export folder beside it. Row changes and file changes start one zero-length
 * timer, which runs showCurrent(); that takes the picture from a cache by row or decodes it, then
 * lets showEdited() look for a changed file and applyZoom() size both. The list of places, the
 * palette and the cache belong to one container, so containerOpened() and containerFailed()
 * replace them together. openStarting() must come before the export files are written, or the
 * watcher would report them as changes. While the panel is hidden nothing is decoded, and showing
 * it catches up.
 */
#include "ImagePreview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <new>

#include "ContainerImage.h"
#include "PaletteView.h"
#include "PixelCanvas.h"
#include "PreviewImages.h"

namespace zarn {

namespace {

constexpr int kEdgeWidth = 5;   // the strip at the panel's left edge that drags it wider
constexpr int kKeptCells = 60;  // of the table's cells at the left, never covered by dragging
constexpr int kPictureGap = 8;  // between the original and the changed picture

QLabel* makeLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QToolButton* makeToolButton(const char* name, const QString& text, const QString& tip,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // the row keys stay with the table
    return button;
}

// The alpha byte is masked off and the hex digits are padded to six, so 0xFF00A0FF reads "#00A0FF
// (0, 160, 255)". Without the padding the leading zeros would be lost.
QString colourName(QRgb colour) {
    return QStringLiteral("#%1 (%2, %3, %4)")
        .arg(QString::number(colour & 0xFFFFFFu, 16).rightJustified(6, u'0').toUpper())
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour));
}

// The largest whole factor at which `image` fits into `room`; 0 when it is larger than the room.
int fittingFactor(QSize image, QSize room) {
    // An empty size would lead to a division by zero or a meaningless factor, so it counts as 1:1.
    if (image.isEmpty() || room.isEmpty()) return 1;
    // Integer division rounds down, and the tighter side decides. An image of 100 by 50 in a room
    // of 350 by 400 gives 3 and 8, hence 3 if kMaxZoom allows it. An image 400 wide gives 0 there,
    // which callers take as a sign to reduce it.
    return std::min(
        {room.width() / image.width(), room.height() / image.height(), ImagePreview::kMaxZoom});
}

}  // namespace

// The table must already have its model, because the constructor connects to its selection model,
// and setting another model later would replace that object. `heldSource` is called at each read
// instead of being stored as a file pointer, since the container may be closed in between; a null
// result is handled.
ImagePreview::ImagePreview(std::function<InputFile*()> heldSource, QAbstractItemView* table,
                           QWidget* parent)
    : QFrame(parent), m_heldSource(std::move(heldSource)), m_table(table) {
    setObjectName(QStringLiteral("ImagePreview"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);  // the row keys stay with the table

    m_title = makeLabel("previewTitle", this);
    auto* fit = makeToolButton("previewFit", QStringLiteral("Fit"),
                               QStringLiteral("Fit the image into the panel (0)"), this);
    auto* actual = makeToolButton("previewActualSize", QStringLiteral("1:1"),
                                  QStringLiteral("One screen pixel per image pixel (1)"), this);
    m_zoomOutButton = makeToolButton("previewZoomOut", QStringLiteral("\u2212"),
                                     QStringLiteral("Zoom out (-)"), this);
    m_zoomInButton =
        makeToolButton("previewZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in (+)"), this);
    m_zoomLabel = makeLabel("previewZoom", this);
    auto* close = makeToolButton("previewClose", QStringLiteral("\u00D7"),
                                 QStringLiteral("Hide the image preview (Ctrl+P)"), this);

    // The pictures scroll together when they are larger than the panel.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    // A click into the pictures takes the keys there (the zoom keys); the row keys stay with
    // the table until then.
    m_scroll->setFocusPolicy(Qt::ClickFocus);
    // Created without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* pictures = new QWidget;
    pictures->setObjectName(QStringLiteral("previewPictures"));
    m_originalCaption = makeLabel("previewOriginalCaption", pictures);
    m_originalCaption->setText(QStringLiteral("Original"));
    m_original = new PixelCanvas(pictures);
    m_original->setObjectName(QStringLiteral("previewOriginal"));
    m_editedCaption = makeLabel("previewEditedCaption", pictures);
    m_edited = new PixelCanvas(pictures);
    m_edited->setObjectName(QStringLiteral("previewEdited"));
    m_picture = makeLabel("previewPicture", pictures);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setTextFormat(Qt::PlainText);
    auto* originalColumn = new QVBoxLayout;
    originalColumn->addWidget(m_originalCaption);
    originalColumn->addWidget(m_original);
    originalColumn->addWidget(m_picture);
    auto* editedColumn = new QVBoxLayout;
    editedColumn->addWidget(m_editedCaption);
    editedColumn->addWidget(m_edited);
    auto* side = new QHBoxLayout(pictures);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(kPictureGap);
    side->addStretch(1);
    side->addLayout(originalColumn);
    side->addLayout(editedColumn);
    side->addStretch(1);
    m_scroll->setWidget(pictures);
    // Two filters are needed: wheel events arrive at the viewport, while key presses and the focus
    // belong to the scroll area itself.
    m_scroll->viewport()->installEventFilter(this);  // Ctrl and the wheel zoom
    m_scroll->installEventFilter(this);              // the zoom keys

    m_status = makeLabel("previewStatus", this);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_paletteView = new PaletteView(this);
    m_paletteView->setObjectName(QStringLiteral("previewPalette"));
    m_paletteView->setToolTip(QStringLiteral("The palette: index 0 at the top left, 16 a row"));
    m_pointed = makeLabel("previewPointed", this);
    m_pointed->setTextFormat(Qt::PlainText);
    m_pointed->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(m_title, 1);
    top->addWidget(fit);
    top->addWidget(actual);
    top->addWidget(m_zoomOutButton);
    top->addWidget(m_zoomInButton);
    top->addWidget(m_zoomLabel);
    top->addSpacing(6);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // The left margin is wider than the drag strip, 5 + 2 = 7 pixels, so the strip does not lie
    // over the panel's contents.
    layout->setContentsMargins(kEdgeWidth + 2, 2, 2, 4);
    layout->setSpacing(3);
    layout->addLayout(top);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_paletteView);
    layout->addWidget(m_pointed);

    // The left edge, dragged, makes the panel wider or narrower.
    m_edge = new QWidget(this);
    m_edge->setObjectName(QStringLiteral("previewEdge"));
    m_edge->setCursor(Qt::SizeHorCursor);
    m_edge->setToolTip(QStringLiteral("Drag to widen the preview"));
    m_edge->installEventFilter(this);

    m_toggle = new QAction(QStringLiteral("Image preview"), this);
    m_toggle->setObjectName(QStringLiteral("actionImagePreview"));
    m_toggle->setCheckable(true);
    m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The action's checked state decides whether the panel is visible. The close button and
    // setOffered() change the action and not the panel, so a menu entry or button made from it
    // stays in step.
    connect(m_toggle, &QAction::toggled, this, [this](bool on) {
        setVisible(on);
        if (on) raise();
    });
    connect(close, &QToolButton::clicked, m_toggle, [this] { m_toggle->setChecked(false); });
    connect(fit, &QToolButton::clicked, this, [this] { setZoom(kFit); });
    connect(actual, &QToolButton::clicked, this, [this] { setZoom(1); });
    connect(m_zoomOutButton, &QToolButton::clicked, this, &ImagePreview::zoomOut);
    connect(m_zoomInButton, &QToolButton::clicked, this, &ImagePreview::zoomIn);
    connect(m_original, &PixelCanvas::pixelHovered, this,
            [this](QPoint pixel) { pointAt(m_original->image(), pixel); });
    connect(m_edited, &PixelCanvas::pixelHovered, this,
            [this](QPoint pixel) { pointAt(m_edited->image(), pixel); });
    connect(m_paletteView, &PaletteView::indexHovered, this, &ImagePreview::pointAtPalette);

    // An interval of 0 fires once the event loop has handled what is waiting, and each start()
    // restarts the timer, so a burst of row or file changes ends in one call of showCurrent().
    m_decodeSoon.setSingleShot(true);
    m_decodeSoon.setInterval(0);
    connect(&m_decodeSoon, &QTimer::timeout, this, &ImagePreview::showCurrent);
    // A picture changed in the export folder shows beside the original at once.
    const auto recheck = [this] {
        // A hidden panel ignores the change, because showEvent() looks at the files again anyway.
        if (isVisible()) m_decodeSoon.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, recheck);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, recheck);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });
    // Both are watched: the table may move or be resized, and its viewport also changes size alone
    // when a scroll bar comes or goes.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);

    setOffered(false);
    hide();
    placeOverTable();
}

void ImagePreview::setOffered(bool offered) {
    // Offered only where there are images; a hidden action takes no shortcut either.
    if (!offered) m_toggle->setChecked(false);
    m_toggle->setVisible(offered);
}

// Drops every watch on files and folders. The lists are tested first because removePaths() prints
// a warning when given an empty list. The folder is watched again by containerOpened(), and single
// files by showEdited().
void ImagePreview::openStarting() {
    // The Open writes every export file anew: those are no changes of the user's.
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
}

void ImagePreview::containerOpened(ContainerKind kind, const ItemTable& table,
                                   const ProgramFolders& folders, FileSystem& fs) {
    openStarting();
    // The cache is keyed by row alone, so entries of the container opened before would be shown
    // for the same rows of this one.
    m_cache.clear();
    m_listed = true;
    m_kind = kind;
    m_places.clear();
    m_palette.clear();
    m_paletteColours.clear();
    m_paletteError.clear();
    m_exportFolder = QString::fromStdString(folders.exportFolder);
    if (kind == ContainerKind::Image) {
        m_places.reserve(table.rows.size());
        // Only positions and sizes are copied, so the panel keeps no reference to `table` after
        // this call.
        for (const ItemRow& row : table.rows) m_places.push_back({row.position, row.size});
        // A palette that cannot be read does not stop the Open. The reason is kept, and decode()
        // gives it for each image in place of a picture.
        try {
            m_palette = readPaletteFile(folders.paletteFile, fs);
            m_paletteColours = paletteColours(m_palette);
        } catch (const ImageError& e) {
            m_paletteError = QString::fromUtf8(e.what());
        }
        // Watched only now, after the export, and only if the folder exists, as a missing path
        // cannot be watched.
        if (QFileInfo(m_exportFolder).isDir()) m_watcher.addPath(m_exportFolder);
    }
    m_paletteView->setColours(m_paletteColours);
    setOffered(kind == ContainerKind::Image);
    // Read from the table directly, so that the panel does not depend on a row change having been
    // signalled while the table was filled. It is -1 when there is no current cell.
    m_row = m_table->currentIndex().row();
    showCurrent();
}

void ImagePreview::containerFailed() {
    openStarting();
    m_cache.clear();
    m_listed = false;
    m_places.clear();
    m_palette.clear();
    m_paletteColours.clear();
    m_paletteView->setColours({});
    setOffered(false);
    showCurrent();
}

void ImagePreview::currentRowChanged(int row) {
    // Stored even while the panel is hidden, so that showing it later starts from the right row.
    m_row = row;
    // Held arrow keys queue many row changes: only the row the user rests on is decoded.
    if (isVisible()) m_decodeSoon.start();
}

QString ImagePreview::statusText() const { return m_status->text(); }
QString ImagePreview::pointedText() const { return m_pointed->text(); }

void ImagePreview::showCurrent() {
    // This call does the work a pending timer would do, so the timer is stopped to avoid doing it
    // twice.
    m_decodeSoon.stop();
    if (!isVisible()) return;
    m_title->setText(m_row >= 0 && m_listed ? QStringLiteral("Item %1").arg(m_row)
                                            : QStringLiteral("Image preview"));
    m_pointed->clear();
    m_paletteView->setMarked(-1);
    // Clears the changed picture and its file watches first, so that each early return below
    // leaves nothing behind from the row shown before.
    showEdited(-1);
    if (!m_listed)
        return showMessage(QStringLiteral("Open an image container to see its images."), false);
    if (m_kind == ContainerKind::Text)
        return showMessage(QStringLiteral("A text container holds no images."), false);
    // The row comes from the view and the places from the last Open, so the range is checked
    // before the list is indexed.
    if (m_row < 0 || m_row >= static_cast<int>(m_places.size()))
        return showMessage(QStringLiteral("No item."), false);
    const std::int32_t size = m_places[static_cast<std::size_t>(m_row)].size;
    if (!isExported(ContainerKind::Image, size))
        return showMessage(
            QStringLiteral("No image: an item of %1 byte(s) is not exported.").arg(size), false);

    const Decoded* decoded = m_cache.object(m_row);
    if (!decoded) {
        // Failures are cached as well, so returning to a broken item does not read it again. Costs
        // are in bytes, with at least 1 for an entry that has no image.
        auto* fresh = new Decoded(decode(m_row));
        // An image larger than the whole cache is shown but not kept (insert() drops it).
        const qsizetype cost = std::max<qsizetype>(1, fresh->image.sizeInBytes());
        // The cache owns `fresh` after insert() and may delete it at once, so what is shown comes
        // from this copy. QImage shares its pixels, which keeps the copy cheap.
        const Decoded shown = *fresh;
        m_cache.insert(m_row, fresh, cost);
        if (shown.error.isEmpty())
            showImage(shown.image);
        else
            showMessage(shown.error, true);
    } else if (decoded->error.isEmpty()) {
        showImage(decoded->image);
    } else {
        showMessage(decoded->error, true);
    }
    // Runs after the original is set, because the common zoom factor depends on both pictures. It
    // also runs after a failed decode, so a changed file can still be shown for an item that does
    // not decode.
    showEdited(m_row);
}

void ImagePreview::showEdited(int row) {
    const QStringList watched = m_watcher.files();
    // File watches belong to the row shown before and are removed first. Adding them anew each
    // time also matters because the watcher drops a file that was deleted or replaced, as many
    // programs do when they save.
    if (!watched.isEmpty()) m_watcher.removePaths(watched);
    m_editedImage = QImage();
    m_editedFile.clear();
    if (row < 0 || m_exportFolder.isEmpty()) {
        m_editedCaption->hide();
        m_edited->hide();
        m_originalCaption->hide();
        applyZoom();
        return;
    }
    const ItemPlace place = m_places[static_cast<std::size_t>(row)];
    const QString baseName =
        QFileInfo(QString::fromStdString(exportFileName(row, m_kind))).completeBaseName();
    // The size passed is the item's bytes plus the palette's, added in 64 bits so that a large
    // item cannot overflow. The item's own bytes are given as a function, which leaves it to the
    // search whether they have to be read.
    const EditedPicture edited = findEditedPicture(
        m_exportFolder, baseName, qint64(place.size) + qint64(m_palette.size()),
        [this, row] { return exportedBytes(row); }, m_palette);
    // The export's own file is watched for a change written into it; new files (a .png, another
    // spelling) show up through the folder's watch.
    const QString exported = m_exportFolder + u'/' + baseName + QStringLiteral(".pcx");
    if (QFileInfo::exists(exported)) m_watcher.addPath(exported);
    // A changed picture under another name gets its own watch, so that further edits to it show
    // too. At most two files are watched at a time.
    if (!edited.path.isEmpty() && edited.path != exported) m_watcher.addPath(edited.path);

    // A path means that a changed file was found, even if it could not be decoded. The caption
    // then gives the error while the canvas stays hidden; an image with an error shows both.
    const bool changed = !edited.path.isEmpty();
    m_originalCaption->setVisible(changed);
    m_editedCaption->setVisible(changed);
    m_edited->setVisible(changed && !edited.image.isNull());
    if (changed) {
        m_editedFile = edited.path;
        m_editedImage = edited.image;
        const QString name = QFileInfo(edited.path).fileName();
        QString caption = QStringLiteral("Changed: %1").arg(name);
        if (!edited.error.isEmpty())
            caption += (edited.image.isNull() ? QStringLiteral("\n\u26A0 Does not decode: ")
                                              : QStringLiteral("\n\u26A0 ")) +
                       edited.error;
        m_editedCaption->setText(caption);
        m_editedCaption->setToolTip(QStringLiteral("%1, changed since the Open").arg(edited.path));
        m_edited->setImage(edited.image);
    }
    applyZoom();
}

// Rebuilds the bytes for the row from the container and the palette. Failures give an empty vector
// instead of an exception, because this runs as a callback while a row is being shown.
std::vector<std::uint8_t> ImagePreview::exportedBytes(int row) const {
    InputFile* source = m_heldSource();
    if (source == nullptr) return {};
    const ItemPlace& place = m_places[static_cast<std::size_t>(row)];
    try {
        return containerItemFile(*source, place.position, place.size, m_palette);
    } catch (const ImageError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Turns each expected failure into a message in the result, so showCurrent() needs no exception
// handling. The palette's error comes first, as without a palette no image can be built.
ImagePreview::Decoded ImagePreview::decode(int row) const {
    if (!m_paletteError.isEmpty()) return {{}, m_paletteError};
    InputFile* source = m_heldSource();
    if (source == nullptr) return {{}, QStringLiteral("the container is no longer open")};
    const ItemPlace& place = m_places[static_cast<std::size_t>(row)];
    try {
        return {indexedImageOf(containerItemFile(*source, place.position, place.size, m_palette)),
                {}};
    } catch (const ImageError& e) {
        return {{}, QString::fromUtf8(e.what())};
    } catch (const std::bad_alloc&) {
        return {{}, QStringLiteral("Out of memory")};
    }
}

void ImagePreview::showImage(const QImage& image) {
    m_shownImage = image;
    m_picture->hide();
    m_original->setImage(image);
    m_original->show();
    // An empty style sheet takes away the red that an earlier error may have left.
    m_status->setStyleSheet(QString());
    m_status->setText(QStringLiteral("%1 \u00D7 %2 pixels").arg(image.width()).arg(image.height()));
    applyZoom();
}

// An error shows a large warning sign in the picture's place and red text, while a plain notice
// such as "No item." leaves the place empty. Both drop the image, so zooming and pointing no
// longer refer to it.
void ImagePreview::showMessage(const QString& text, bool isError) {
    m_shownImage = QImage();
    m_original->setImage(QImage());
    m_original->hide();
    m_picture->setVisible(isError);
    if (isError) {
        m_picture->setText(QStringLiteral("\u26A0"));
        m_picture->setStyleSheet(QStringLiteral("color: #b00000; font-size: 48px;"));
        m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_status->setText(QStringLiteral("\u26A0 Does not decode: ") + text);
    } else {
        m_status->setStyleSheet(QString());
        m_status->setText(text);
    }
}

void ImagePreview::setZoom(int zoom) {
    m_zoom = std::clamp(zoom, kFit, kMaxZoom);
    applyZoom();
}

// Goes on from the factor on screen, not the stored one: from Fit at 3 it sets a fixed 4, and from
// a reduced picture, factor 0, it goes to 1:1.
void ImagePreview::zoomIn() { setZoom(std::max(shownFactor(), 0) + 1); }

void ImagePreview::zoomOut() {
    // Below 1:1 only fitting makes a picture smaller.
    const int factor = shownFactor();
    // From 4 it goes to 3, and from Fit at 3 to a fixed 2. At 1 or below, Fit stays Fit and a
    // fixed zoom stays at 1:1.
    setZoom(factor <= 1 ? (m_zoom == kFit ? kFit : 1) : factor - 1);
}

// Gives the factor in use: the fixed zoom, or for Fit the whole factor that suits the larger of
// the two pictures. 0 means that even 1:1 is too large for the panel.
int ImagePreview::shownFactor() const {
    if (m_zoom != kFit) return m_zoom;
    // Side by side both pictures share the panel and are shown at one factor.
    QSize room = m_scroll->maximumViewportSize();
    QSize largest = m_shownImage.size();
    if (!m_editedImage.isNull()) {
        // Each picture gets half of what the gap leaves, so a panel of 408 pixels gives (408 - 8)
        // / 2 = 200. The caption's height is taken off because it stands above the picture.
        room = QSize((room.width() - kPictureGap) / 2,
                     room.height() - m_editedCaption->sizeHint().height() - 6);
        // Takes the larger width and the larger height separately: 64 by 32 and 32 by 48 give 64
        // by 48, into which both fit.
        largest = largest.expandedTo(m_editedImage.size());
    } else if (m_shownImage.isNull()) {
        return 1;
    }
    return fittingFactor(largest, room);
}

QString ImagePreview::zoomText() const {
    const int factor = shownFactor();
    const QString shown = factor == 0   ? QStringLiteral("smaller")
                          : factor == 1 ? QStringLiteral("1:1")
                                        : QStringLiteral("%1\u00D7").arg(factor);
    return m_zoom == kFit ? QStringLiteral("Fit (%1)").arg(shown) : shown;
}

void ImagePreview::applyZoom() {
    const int factor = shownFactor();
    const auto show = [&](PixelCanvas* canvas, QSize room) {
        if (factor > 0) return canvas->showAtFactor(factor);
        // At factor 0 the picture is scaled down to the room with its proportions kept: 800 by 400
        // in a room of 200 by 200 becomes 200 by 100.
        canvas->showReduced(canvas->image().size().scaled(room, Qt::KeepAspectRatio));
    };
    QSize room = m_scroll->maximumViewportSize();
    // isVisibleTo() ignores whether the panel itself is hidden, so the room is also right when
    // this runs before the panel is shown.
    if (m_edited->isVisibleTo(this))
        room = QSize((room.width() - kPictureGap) / 2,
                     room.height() - m_editedCaption->sizeHint().height() - 6);
    // A very small panel could give a room of zero or less after the subtractions; this keeps at
    // least one pixel each way.
    room = room.expandedTo(QSize(1, 1));
    show(m_original, room);
    show(m_edited, room);
    m_zoomLabel->setText(zoomText());
    m_zoomInButton->setEnabled(factor < kMaxZoom);
    m_zoomOutButton->setEnabled(factor > 1);
}

void ImagePreview::pointAt(const QImage& image, QPoint pixel) {
    // A negative x stands for no pixel under the mouse, and clears the text and the mark in the
    // palette.
    if (image.isNull() || pixel.x() < 0) {
        m_pointed->clear();
        m_paletteView->setMarked(-1);
        return;
    }
    const QString place = QStringLiteral("%1, %2").arg(pixel.x()).arg(pixel.y());
    if (image.format() == QImage::Format_Indexed8) {
        // The index is read from the image itself, so two palette entries of the same colour are
        // still told apart.
        const int index = image.pixelIndex(pixel);
        m_paletteView->setMarked(index);
        m_pointed->setText(QStringLiteral("Pixel %1: index %2, %3")
                               .arg(place)
                               .arg(index)
                               .arg(colourName(image.color(index))));
        return;
    }
    // A picture without indices: its colour, and the palette's first index of that colour.
    const QRgb colour = image.pixel(pixel) | 0xFF000000u;
    const int index = int(m_paletteColours.indexOf(colour));
    m_paletteView->setMarked(index);
    m_pointed->setText(
        index >= 0
            ? QStringLiteral("Pixel %1: index %2, %3").arg(place).arg(index).arg(colourName(colour))
            : QStringLiteral("Pixel %1: %2, not in the palette").arg(place, colourName(colour)));
}

void ImagePreview::pointAtPalette(int index) {
    m_paletteView->setMarked(index);
    if (index < 0) return m_pointed->clear();
    m_pointed->setText(
        QStringLiteral("Index %1: %2").arg(index).arg(colourName(m_paletteColours[index])));
}

// Returns whether the key was used, so that others go on to the scroll area. Shift is let through
// because many keyboards need it for +, while combinations with Ctrl, Alt or Meta are left to
// shortcuts.
bool ImagePreview::zoomKey(QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // + without Shift on many keyboards
            zoomIn();
            return true;
        case Qt::Key_Minus:
            zoomOut();
            return true;
        case Qt::Key_1:
            setZoom(1);
            return true;
        case Qt::Key_0:
            setZoom(kFit);
            return true;
        default:
            return false;
    }
}

void ImagePreview::placeOverTable() {
    // Over the right side of the table's cells, leaving its scroll bars and header free.
    const QRect cells = m_table->viewport()->geometry().translated(m_table->pos());
    const int widest = std::max(cells.width() - kKeptCells, 1);
    // The lower limit is itself capped by `widest`, since std::clamp needs its bounds in order,
    // even in a very narrow table. Cells 500 wide leave at most 440, and a share of 0.4 asks for
    // int(200.5) = 200. A table narrower than the kept cells leaves 1.
    const int width =
        std::clamp(int(m_widthShare * cells.width() + 0.5), std::min(kMinWidth, widest), widest);
    setGeometry(cells.right() + 1 - width, cells.top(), width, cells.height());
}

bool ImagePreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edge) {
        const bool mouseEvent =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove;
        if (!mouseEvent) return QFrame::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Global positions are used because the strip moves with the panel during the drag, so
            // positions relative to it would shift under the mouse.
            m_dragStartX = int(mouse->globalPosition().x());
            m_dragStartWidth = width();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            const QRect cells = m_table->viewport()->geometry();
            // The right edge stays fixed, so moving left widens the panel. Started at x 900 with a
            // width of 200, a move to 850 asks for 200 + 900 - 850 = 250.
            const int wanted = m_dragStartWidth + m_dragStartX - int(mouse->globalPosition().x());
            // Stored as a share of the table, so the panel keeps its proportion when the window is
            // resized. The limits are applied in placeOverTable() and not to the share.
            m_widthShare = double(wanted) / std::max(cells.width(), 1);
            placeOverTable();
            return true;
        }
    } else if (watched == m_scroll) {
        if (event->type() == QEvent::KeyPress && zoomKey(static_cast<QKeyEvent*>(event)))
            return true;
        // Only Fit depends on the room, so a fixed zoom needs no update.
        if (event->type() == QEvent::Resize && m_zoom == kFit) applyZoom();
    } else if (watched == m_scroll->viewport()) {
        auto* wheel = event->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(event) : nullptr;
        // With Ctrl the wheel zooms one step per event and the event is used up; without it the
        // event passes on and scrolls.
        if (wheel && (wheel->modifiers() & Qt::ControlModifier)) {
            if (wheel->angleDelta().y() > 0) zoomIn();
            if (wheel->angleDelta().y() < 0) zoomOut();
            return true;
        }
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        placeOverTable();  // the table's
    }
    return QFrame::eventFilter(watched, event);
}

void ImagePreview::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_edge->setGeometry(0, 0, kEdgeWidth, height());
    // Raised above the other children so that it receives the mouse along the whole edge.
    m_edge->raise();
}

void ImagePreview::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    placeOverTable();
    // Row and file changes that came while the panel was hidden were skipped, so the picture is
    // brought up to date here. The panel already counts as visible at this point, so showCurrent()
    // does not return early.
    showCurrent();
}

}  // namespace zarn
