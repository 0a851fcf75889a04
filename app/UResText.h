#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "Commands.h"
#include "ItemTable.h"
#include "QtCodePage.h"

class QFileDialog;
class QPushButton;
class QTabWidget;

namespace zarn {
class DetailPane;
class EditControls;
class FindBar;
class ImagePreview;
class ItemGrid;
class LogMemo;
class ItemTableModel;
}  // namespace zarn

// The program's one window: the Open, Save and About commands, the item table SG1, the hidden
// log Memo1 and the container held open between commands (SourceStream).
class TForm1 : public QWidget {
    Q_OBJECT

public:
    static constexpr char kDesignCaption[] = "Orsk Zarn Res Text Edit";

    // The program folder (holding dat/ and palette.bin) and the file whose version the caption
    // shows default to the running executable's folder and file; tests also pass a file system
    // that injects faults.
    explicit TForm1(QWidget* parent = nullptr);
    TForm1(const QString& programFolder, const QString& versionFile,
           zarn::FileSystem& fileSystem = zarn::systemFileSystem(), QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, under these names as object names too.
    QPushButton* btnOpenRes;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    zarn::LogMemo* Memo1;
    QWidget* TabSheet2;
    zarn::ItemGrid* SG1;
    QPushButton* btnSaveRes;
    QPushButton* btnAbout;
    QFileDialog* OD1;
    // Beyond the design: shows the code page in which the texts are shown, and changes it.
    QPushButton* btnCodePage;

    void btnOpenResClick();
    void btnSaveResClick();
    void btnAboutClick();

    // Beyond the design: the translator's work file. Loads a PO or CSV file's translations into
    // the texts (as restext import takes them; one undo step) and writes the table as one
    // (as restext export does, each changed text its entry's translation). Neither touches the
    // container or the Save button.
    void loadTranslationClick();
    void writeTranslationClick();

    // Shows the texts in another code page; no byte changes.
    void chooseCodePage(const QByteArray& name);
    const zarn::CodePage& codePage() const { return m_codePage; }

    const zarn::ItemTable& itemTable() const { return m_table; }
    zarn::ItemTableModel* itemModel() const { return m_model; }
    zarn::ImagePreview* imagePreview() const { return m_preview; }
    zarn::DetailPane* detailPane() const { return m_detailPane; }
    zarn::EditControls* editControls() const { return m_editControls; }
    zarn::FindBar* findBar() const { return m_findBar; }
    bool holdsSource() const { return SourceStream != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    QString GetVersionText() const;

    bool runOpenDialog();
    // Shows the items of an image container as its Save wrote them to `output`.
    void showSavedPictures(const std::string& output);
    QString runTranslationDialog(bool forWriting);

    const QString m_versionFile;
    const zarn::ProgramFolders m_folders;
    zarn::FileSystem& m_fileSystem;
    zarn::CodePage m_codePage;  // the model and the editor see it changed in place
    zarn::ItemTable m_table;
    std::string m_trace;  // what Memo1 shows
    zarn::ItemTableModel* m_model;
    zarn::ImagePreview* m_preview;  // over the table's right side, shown on demand
    zarn::DetailPane* m_detailPane;  // left of the preview, shown on demand
    zarn::EditControls* m_editControls;
    zarn::FindBar* m_findBar;
    QString m_lastFileName;           // OD1's last confirmed name
    QString m_lastNameFilter;         // and the filter in use then
    QString m_lastTranslationFile;    // the work file loaded or written last
    zarn::SourceHandle SourceStream;  // the container chosen last, held read-only
    zarn::SourceHandle m_savedPictures;  // an image container as its Save wrote it, till an Open
};
