#include "ImagePreview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <new>

#include "ContainerImage.h"

namespace zarn {

namespace {

QLabel* makeLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// Pixel art stays crisp: an image that fits is enlarged by a whole factor without smoothing;
// one that does not is reduced smoothly, keeping its proportions.
QPixmap fitted(const QImage& image, QSize area) {
    if (image.isNull() || area.isEmpty()) return {};
    const int factor = std::min(area.width() / image.width(), area.height() / image.height());
    if (factor >= 1)
        return QPixmap::fromImage(
            image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return QPixmap::fromImage(image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

ImagePreview::ImagePreview(std::function<InputFile*()> heldSource, QAbstractItemView* table,
                           QWidget* parent)
    : QFrame(parent), m_heldSource(std::move(heldSource)), m_table(table) {
    setObjectName(QStringLiteral("ImagePreview"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);  // the row keys stay with the table

    m_title = makeLabel("previewTitle", this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(QStringLiteral("Hide the image preview (Ctrl+P)"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    m_picture = makeLabel("previewPicture", this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(1, 1);
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_status = makeLabel("previewStatus", this);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 6);
    layout->addLayout(top);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_status);

    m_toggle = new QAction(QStringLiteral("Image preview"), this);
    m_toggle->setObjectName(QStringLiteral("actionImagePreview"));
    m_toggle->setCheckable(true);
    m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_toggle, &QAction::toggled, this, [this](bool on) {
        setVisible(on);
        if (on) raise();
    });
    connect(close, &QToolButton::clicked, m_toggle, [this] { m_toggle->setChecked(false); });

    m_decodeSoon.setSingleShot(true);
    m_decodeSoon.setInterval(0);
    connect(&m_decodeSoon, &QTimer::timeout, this, &ImagePreview::showCurrent);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);

    hide();
    placeOverTable();
}

void ImagePreview::containerOpened(ContainerKind kind, const ItemTable& table,
                                   const std::string& paletteFile, FileSystem& fs) {
    m_cache.clear();
    m_listed = true;
    m_kind = kind;
    m_places.clear();
    m_palette.clear();
    m_paletteError.clear();
    if (kind == ContainerKind::Image) {
        m_places.reserve(table.rows.size());
        for (const ItemRow& row : table.rows) m_places.push_back({row.position, row.size});
        try {
            m_palette = readPaletteFile(paletteFile, fs);
        } catch (const ImageError& e) {
            m_paletteError = QString::fromUtf8(e.what());
        }
    }
    m_row = m_table->currentIndex().row();
    showCurrent();
}

void ImagePreview::containerFailed() {
    m_cache.clear();
    m_listed = false;
    m_places.clear();
    m_palette.clear();
    showCurrent();
}

void ImagePreview::currentRowChanged(int row) {
    m_row = row;
    // Held arrow keys queue many row changes: only the row the user rests on is decoded.
    if (isVisible()) m_decodeSoon.start();
}

QString ImagePreview::statusText() const { return m_status->text(); }

void ImagePreview::showCurrent() {
    m_decodeSoon.stop();
    if (!isVisible()) return;
    m_title->setText(m_row >= 0 && m_listed ? QStringLiteral("Item %1").arg(m_row)
                                            : QStringLiteral("Image preview"));
    if (!m_listed)
        return showMessage(QStringLiteral("Open an image container to see its images."), false);
    if (m_kind == ContainerKind::Text)
        return showMessage(QStringLiteral("A text container holds no images."), false);
    if (m_row < 0 || m_row >= static_cast<int>(m_places.size()))
        return showMessage(QStringLiteral("No item."), false);
    const std::int32_t size = m_places[static_cast<std::size_t>(m_row)].size;
    if (!isExported(ContainerKind::Image, size))
        return showMessage(
            QStringLiteral("No image: an item of %1 byte(s) is not exported.").arg(size), false);

    if (const Decoded* cached = m_cache.object(m_row)) {
        if (cached->error.isEmpty()) return showImage(cached->image);
        return showMessage(cached->error, true);
    }
    auto* decoded = new Decoded(decode(m_row));
    if (decoded->error.isEmpty())
        showImage(decoded->image);
    else
        showMessage(decoded->error, true);
    // An image larger than the whole cache is shown but not kept (insert() drops it).
    const qsizetype cost = std::max<qsizetype>(1, decoded->image.sizeInBytes());
    m_cache.insert(m_row, decoded, cost);
}

ImagePreview::Decoded ImagePreview::decode(int row) const {
    if (!m_paletteError.isEmpty()) return {{}, m_paletteError};
    InputFile* source = m_heldSource();
    if (source == nullptr) return {{}, QStringLiteral("the container is no longer open")};
    const ItemPlace& place = m_places[static_cast<std::size_t>(row)];
    try {
        const RgbImage rgb = decodeContainerItem(*source, place.position, place.size, m_palette);
        QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
        if (image.isNull()) return {{}, QStringLiteral("Out of memory")};
        const std::size_t line = static_cast<std::size_t>(rgb.width) * 3;
        for (int y = 0; y < rgb.height; ++y)
            std::memcpy(image.scanLine(y), rgb.rgb.data() + line * static_cast<std::size_t>(y),
                        line);
        return {image, {}};
    } catch (const ImageError& e) {
        return {{}, QString::fromUtf8(e.what())};
    } catch (const std::bad_alloc&) {
        return {{}, QStringLiteral("Out of memory")};
    }
}

void ImagePreview::showImage(const QImage& image) {
    m_shownImage = image;
    m_picture->setStyleSheet(QString());
    m_picture->setPixmap(fitted(image, m_picture->contentsRect().size()));
    m_status->setStyleSheet(QString());
    m_status->setText(QStringLiteral("%1 \u00D7 %2 pixels").arg(image.width()).arg(image.height()));
}

void ImagePreview::showMessage(const QString& text, bool isError) {
    m_shownImage = QImage();
    m_picture->clear();
    if (isError) {
        m_picture->setText(QStringLiteral("\u26A0"));
        m_picture->setStyleSheet(QStringLiteral("color: #b00000; font-size: 48px;"));
        m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_status->setText(QStringLiteral("\u26A0 Does not decode: ") + text);
    } else {
        m_picture->setStyleSheet(QString());
        m_status->setStyleSheet(QString());
        m_status->setText(text);
    }
}

void ImagePreview::placeOverTable() {
    // Over the right side of the table's cells, leaving its scroll bars and header free.
    const QRect cells = m_table->viewport()->geometry().translated(m_table->pos());
    const int width = std::min(kWidth, cells.width());
    setGeometry(cells.right() + 1 - width, cells.top(), width, cells.height());
}

bool ImagePreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) placeOverTable();
    return QFrame::eventFilter(watched, event);
}

void ImagePreview::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!m_shownImage.isNull())
        m_picture->setPixmap(fitted(m_shownImage, m_picture->contentsRect().size()));
}

void ImagePreview::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    placeOverTable();
    showCurrent();
}

}  // namespace zarn
