#include "UResText.h"

#include <QApplication>
#include <QScopeGuard>
#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include "Anchors.h"
#include "CodePageMenu.h"
#include "CommandProgress.h"
#include "ContainerSave.h"
#include "DetailPane.h"
#include "EditControls.h"
#include "FindBar.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "LogMemo.h"
#include "Messages.h"
#include "OpenFolder.h"
#include "PushButton.h"
#include "ResError.h"
#include "TranslatedTexts.h"
#include "VersionNote.h"
#include "WorkFile.h"

using zarn::Anchors;
using zarn::makeButton;

namespace {

// Design sizes: the window's client area and the client area of each page.
constexpr QSize kClientSize(792, 486);
constexpr QSize kPageSize(783, 427);

const QStringList kNameFilters = {
    QStringLiteral("All RES Files (*.res)"),
    QStringLiteral("Image RES Files (*pic.res)"),
    QStringLiteral("Text RES Files (*text.res)"),
};

// The code page the texts are shown in: the Windows ANSI code page of the user's locale.
zarn::CodePage windowsCodePage() {
    if (auto page = zarn::CodePage::byName(zarn::CodePage::localeDefaultName())) return *page;
    return *zarn::CodePage::byName("windows-1252");
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString programFolderOf(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : TForm1(QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath(),
             zarn::systemFileSystem(), parent) {}

TForm1::TForm1(const QString& programFolder, const QString& versionFile,
               zarn::FileSystem& fileSystem, QWidget* parent)
    : QWidget(parent),
      m_versionFile(versionFile),
      m_folders(zarn::ProgramFolders::at(localPath(programFolderOf(programFolder)))),
      m_fileSystem(fileSystem),
      m_codePage(windowsCodePage()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kDesignCaption));
    QFont designFont(QStringLiteral("MS Sans Serif"));
    designFont.setPixelSize(11);
    setFont(designFont);
    resize(kClientSize);
    move(190, 108);

    btnOpenRes = makeButton("btnOpenRes", "Open RES", this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Read It"));
    PageControl1->addTab(TabSheet2, QStringLiteral("List It"));
    // The log is never reached by the user: its tab is hidden, and disabled too, so that
    // neither the mouse wheel over the tabs nor Ctrl+Tab brings it up.
    PageControl1->setTabVisible(0, false);
    PageControl1->setTabEnabled(0, false);
    PageControl1->setCurrentWidget(TabSheet2);

    Memo1 = new zarn::LogMemo(m_trace, TabSheet1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_model = new zarn::ItemTableModel(m_table, m_codePage, this);
    SG1 = new zarn::ItemGrid(TabSheet2);
    SG1->setItemModel(m_model);

    btnSaveRes = makeButton("btnSaveRes", "Save RES", this);
    btnSaveRes->setEnabled(false);
    btnAbout = makeButton("btnAbout", "About", this);
    m_editControls = new zarn::EditControls(this, SG1, m_model);
    m_findBar = new zarn::FindBar(this, SG1, m_model);
    connect(m_model, &zarn::ItemTableModel::historyReplayed, m_findBar,
            &zarn::FindBar::forgetFindings);
    btnCodePage = makeButton("btnCodePage", "", this);
    btnCodePage->setFocusPolicy(Qt::NoFocus);  // the design's tab order stays as it is
    btnCodePage->setToolTip(QStringLiteral("The code page in which the texts are shown"));
    btnCodePage->setText(QString::fromLatin1(zarn::qt::name(m_codePage)));
    QMenu* codePages = zarn::makeCodePageMenu(
        this, zarn::qt::name(m_codePage), [this](const QByteArray& name) { chooseCodePage(name); });
    btnCodePage->setMenu(codePages);
    SG1->contextMenu()->addMenu(codePages);

    auto* formAnchors = new Anchors(this, kClientSize);
    formAnchors->add(btnOpenRes, {2, 2, 75, 25}, Anchors::Left | Anchors::Top);
    formAnchors->add(PageControl1, {0, 30, 791, 455}, Anchors::All);
    formAnchors->add(btnSaveRes, {108, 2, 75, 25}, Anchors::Left | Anchors::Top);
    formAnchors->add(btnAbout, {714, 2, 75, 25}, Anchors::Top | Anchors::Right);
    // The count of edited texts, at the right of the free strip before "About".
    formAnchors->add(m_editControls->countLabel(), {580, 2, 130, 25},
                     Anchors::Top | Anchors::Right);
    formAnchors->add(btnCodePage, {190, 2, 130, 25}, Anchors::Left | Anchors::Top);
    (new Anchors(TabSheet1, kPageSize))
        ->add(Memo1, {2, 2, 209, 423}, Anchors::Left | Anchors::Top | Anchors::Bottom);
    (new Anchors(TabSheet2, kPageSize))->add(SG1, {2, 2, 781, 423}, Anchors::All);
    // After an image container's Save the preview shows the items as written.
    m_preview = new zarn::ImagePreview(
        [this] { return m_savedPictures ? m_savedPictures.get() : SourceStream.get(); }, SG1,
        TabSheet2);
    addAction(m_preview->toggleAction());
    SG1->contextMenu()->addAction(m_preview->toggleAction());
    m_detailPane = new zarn::DetailPane(
        SG1, m_model, [this] { m_editControls->undo(); }, [this] { m_editControls->redo(); },
        TabSheet2);
    m_detailPane->setNeighbours(m_preview, m_findBar);
    addAction(m_detailPane->toggleAction());
    SG1->contextMenu()->addAction(m_detailPane->toggleAction());

    setTabOrder(btnOpenRes, PageControl1);
    setTabOrder(PageControl1, SG1);
    setTabOrder(SG1, btnSaveRes);
    setTabOrder(btnSaveRes, btnAbout);

    OD1 = new QFileDialog(this, QStringLiteral("Locate res file to edit"));
    OD1->setObjectName(QStringLiteral("OD1"));
    OD1->setOption(QFileDialog::DontUseNativeDialog);
    OD1->setOption(QFileDialog::ReadOnly);  // no renaming or deleting from the dialog
    OD1->setAcceptMode(QFileDialog::AcceptOpen);
    OD1->setFileMode(QFileDialog::AnyFile);  // neither the file nor its folder must exist
    OD1->setNameFilters(kNameFilters);
    OD1->setDefaultSuffix(QStringLiteral("res"));
    OD1->setSizeGripEnabled(true);
    m_lastNameFilter = kNameFilters.first();

    connect(btnOpenRes, &QPushButton::clicked, this, &TForm1::btnOpenResClick);
    connect(btnSaveRes, &QPushButton::clicked, this, &TForm1::btnSaveResClick);
    connect(btnAbout, &QPushButton::clicked, this, &TForm1::btnAboutClick);
    // The keys of every editor: Ctrl+O opens, Ctrl+S saves while Save is enabled.
    const auto clickWhenEnabled = [this](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) button->click();
        });
    };
    clickWhenEnabled(QKeySequence(Qt::CTRL | Qt::Key_O), btnOpenRes);
    clickWhenEnabled(QKeySequence(Qt::CTRL | Qt::Key_S), btnSaveRes);

    // The work file: in every state, from the keys and the table's context menu.
    auto* loadTranslation = new QAction(QStringLiteral("Load translation..."), this);
    loadTranslation->setObjectName(QStringLiteral("actionLoadTranslation"));
    loadTranslation->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(loadTranslation, &QAction::triggered, this, &TForm1::loadTranslationClick);
    auto* writeTranslation = new QAction(QStringLiteral("Write translation..."), this);
    writeTranslation->setObjectName(QStringLiteral("actionWriteTranslation"));
    writeTranslation->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(writeTranslation, &QAction::triggered, this, &TForm1::writeTranslationClick);
    addAction(loadTranslation);
    addAction(writeTranslation);
    SG1->contextMenu()->addSeparator();
    SG1->contextMenu()->addAction(loadTranslation);
    SG1->contextMenu()->addAction(writeTranslation);

    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
    // The views and the model use the item table and the code page, which are members and so
    // go before the base class deletes the children: the views and the model go first.
    delete PageControl1;
    delete m_model;
}

void TForm1::FormCreate() {
    setWindowTitle(windowTitle() + QStringLiteral(" v.") + GetVersionText());
}

void TForm1::chooseCodePage(const QByteArray& name) {
    const auto page = zarn::qt::byName(name);
    if (!page) return;
    m_codePage = *page;
    btnCodePage->setText(QString::fromLatin1(zarn::qt::name(m_codePage)));
    m_model->codePageChanged();  // the editor shows the text anew and stores nothing
}

void TForm1::FormDestroy() { SourceStream.reset(); }

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing asks nothing; unsaved edits are dropped and the container is released.
    FormDestroy();
    event->accept();
}

QString TForm1::GetVersionText() const { return zarn::packageVersionOf(m_versionFile); }

bool TForm1::runOpenDialog() {
    const QString folder =
        zarn::initialOpenFolder(m_lastFileName, QDir::homePath(), zarn::defaultWinePrefix());
    OD1->setDirectory(folder);
    OD1->selectNameFilter(m_lastNameFilter);
    // Offer the last confirmed name again: as a name in its own folder, or in full elsewhere.
    auto* nameEdit = OD1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QFileInfo last(m_lastFileName);
    if (m_lastFileName.isEmpty()) {
        if (nameEdit) nameEdit->clear();
    } else if (QDir(last.absolutePath()) == QDir(folder) || !nameEdit) {
        OD1->selectFile(last.fileName());
    } else {
        nameEdit->setText(last.absoluteFilePath());
    }

    if (OD1->exec() != QDialog::Accepted) return false;
    const QStringList chosen = OD1->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
    m_lastFileName = chosen.first();
    m_lastNameFilter = OD1->selectedNameFilter();
    return true;
}

void TForm1::btnOpenResClick() {
    try {
        if (!runOpenDialog()) {
            zarn::showNotice(QStringLiteral("Failed to find a res file"));
            return;
        }
        {
            zarn::CommandProgress progress(
                this, m_fileSystem, zarn::CommandProgress::Steps::CreatedFiles,
                QStringLiteral("Opening ") + QFileInfo(m_lastFileName).fileName(),
                [this] { return static_cast<qint64>(m_table.rows.size()); });
            // The command may change the number of rows: the views let go of every row until
            // it has ended, however it ends.
            m_preview->openStarting();
            m_model->beginCommand();
            m_savedPictures.reset();
            try {
                zarn::openContainer(localPath(m_lastFileName), m_folders, m_table, m_trace,
                                    SourceStream, progress.fileSystem());
            } catch (...) {
                m_model->endCommand();
                m_preview->containerFailed();
                Memo1->traceChanged();
                // The table may now mix rows of two containers: saving them would write a
                // corrupt container.
                btnSaveRes->setEnabled(false);
                throw;
            }
            m_model->endCommand();
            SG1->goToRow(0);  // a new container starts at its first item
            m_preview->containerOpened(zarn::kindOfFileName(localPath(m_lastFileName)), m_table,
                                       m_folders, m_fileSystem);
            Memo1->traceChanged();
        }
        zarn::showNotice(QStringLiteral("Done"));
        btnSaveRes->setEnabled(true);
        SG1->setFocus(Qt::OtherFocusReason);  // the user goes on in the texts
    } catch (...) {
        zarn::showCurrentException();
    }
}

void TForm1::showSavedPictures(const std::string& output) {
    try {
        m_savedPictures = m_fileSystem.openRead(output);
    } catch (const zarn::ResError&) {
        // The container is written; the preview then goes on with the items as listed.
        return;
    }
    m_preview->containerOpened(zarn::ContainerKind::Image, m_table, m_folders, m_fileSystem);
}

void TForm1::btnSaveResClick() {
    try {
        std::string output;
        QString notes;  // pictures of another size, pictures in empty slots
        {
            zarn::CommandProgress progress(
                this, m_fileSystem, zarn::CommandProgress::Steps::Writes,
                QStringLiteral("Saving ") + QFileInfo(m_lastFileName).fileName(),
                [this] { return static_cast<qint64>(m_table.rows.size()); });
            const zarn::SaveOutcome saved = zarn::saveAnyContainer(
                localPath(m_lastFileName), m_folders, m_table, SourceStream, progress.fileSystem());
            output = saved.path;
            for (const std::string& note : saved.notes) notes += u'\n' + QString::fromStdString(note);
            m_model->cellsRewritten();
            // The saved texts are the new originals; the zero bytes just appended are no edits.
            m_model->startAfresh();
            if (zarn::kindOfFileName(localPath(m_lastFileName)) == zarn::ContainerKind::Image)
                showSavedPictures(output);
        }
        if (!notes.isEmpty()) notes.prepend(u'\n');
        zarn::showNotice(QStringLiteral("Output File Ready: ") + QFile::decodeName(output.c_str()) +
                         notes);
        btnSaveRes->setEnabled(false);
    } catch (const zarn::NoSourceFile& notice) {
        zarn::showNotice(QString::fromUtf8(notice.what()));
    } catch (...) {
        // A failed write has already laid the table out anew. Its texts now end in their added
        // zero bytes, which the recorded steps do not know of: the edits start afresh too.
        m_model->cellsRewritten();
        if (m_table.textsTerminated) m_model->startAfresh();
        btnSaveRes->setEnabled(true);
        zarn::showCurrentException();
    }
}

QString TForm1::runTranslationDialog(bool forWriting) {
    QFileDialog dialog(this, forWriting ? QStringLiteral("Write the translation to")
                                        : QStringLiteral("Load a translation"));
    dialog.setObjectName(QStringLiteral("translationDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(forWriting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forWriting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (forWriting) {
        dialog.setNameFilters({QStringLiteral("PO files (*.po)"), QStringLiteral("CSV files (*.csv)")});
        dialog.setDefaultSuffix(QStringLiteral("po"));
    } else {
        dialog.setNameFilters({QStringLiteral("Translation files (*.po *.pot *.csv)"),
                               QStringLiteral("All files (*)")});
    }
    // The work file of the last time, else one named after the container, beside it.
    QString offered = m_lastTranslationFile;
    if (offered.isEmpty() && !m_lastFileName.isEmpty()) {
        const QFileInfo container(m_lastFileName);
        offered = container.dir().filePath(container.completeBaseName() + QStringLiteral(".po"));
    }
    if (!offered.isEmpty()) {
        dialog.setDirectory(QFileInfo(offered).absolutePath());
        if (forWriting) dialog.selectFile(QFileInfo(offered).fileName());
    } else {
        dialog.setDirectory(QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TForm1::loadTranslationClick() {
    try {
        const QString path = runTranslationDialog(false);
        if (path.isEmpty()) return;
        std::size_t changed = 0;
        std::size_t translated = 0;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            zarn::LoadedWorkFile loaded =
                zarn::readWorkFile(localPath(path), m_table.rows.size(), m_codePage);
            // Only once every entry was taken: a refused file changes nothing.
            if (loaded.codePage.name() != m_codePage.name())
                chooseCodePage(zarn::qt::name(loaded.codePage));
            translated = loaded.texts.size();
            changed = m_model->loadTranslation(std::move(loaded.texts));
        }
        m_lastTranslationFile = path;
        zarn::showNotice(QString::fromStdString(
            zarn::workFileLoadedMessage(path.toStdString(), changed, translated)));
    } catch (const zarn::TranslationError& refused) {
        zarn::showError(QString::fromStdString(zarn::refusedLoadMessage(refused)));
    } catch (...) {
        zarn::showCurrentException();
    }
}

void TForm1::writeTranslationClick() {
    try {
        const QString path = runTranslationDialog(true);
        if (path.isEmpty()) return;
        zarn::TranslationFormat format{};
        if (!zarn::translationFormatOf(localPath(path), format) ||
            format == zarn::TranslationFormat::Pot) {
            zarn::showError(QString::fromStdString(zarn::notAWorkFileMessage(path.toStdString())));
            return;
        }
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            const QDateTime now = QDateTime::currentDateTime();
            const int offset = now.offsetFromUtc() / 60;
            const QString date = now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                                 (offset < 0 ? u'-' : u'+') +
                                 QStringLiteral("%1%2")
                                     .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                                     .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
            // Written beside and moved over the old one: a failed write keeps the last work file.
            auto output = m_fileSystem.createReplacing(localPath(path), SourceStream.get());
            zarn::writeWorkFile(
                m_model->session(), format, QFileInfo(m_lastFileName).fileName().toStdString(),
                date.toStdString(),
                [&output](std::string_view part) { output->write(part.data(), part.size()); });
            output->commit();
        }
        m_lastTranslationFile = path;
        zarn::showNotice(QString::fromStdString(zarn::workFileWrittenMessage(path.toStdString())));
    } catch (...) {
        zarn::showCurrentException();
    }
}

void TForm1::btnAboutClick() {
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("Information"),
        QStringLiteral("Zarn RES Text Editor, written by Orsk Zarn (" ZARN_HOMEPAGE_URL ").\n"
                       "Quellmark, its texts and images are the property of the "
                       "game's rights holder."),
        QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
