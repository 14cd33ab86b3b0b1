// The file dialogs and the message boxes the policy asks for. Each is opened and the call returns:
// the answer comes back through the dialog's signal, never through a nested event loop.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "CheckMD5.h"
#include "PathBytes.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QFileDialog* MakeDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    return dialog;
}

// A dialog set up as the question says: its title, filters, and the folder and name it offers
// (the home folder where the question names none).
void Ask(QFileDialog* dialog, const TFileQuestion& question) {
    dialog->setWindowTitle(Q(question.title));
    QStringList filters;
    for (const TFileFilter& filter : question.filters) filters << Q(filter.description);
    dialog->setNameFilters(filters);
    if (!question.filters.empty()) {
        dialog->selectNameFilter(filters.value(int(question.selectedFilter)));
    }
    const QString proposed = PathFromBytes(question.proposedPath);
    if (proposed.isEmpty()) {
        dialog->setDirectory(QDir::homePath());
    } else if (question.folder) {
        dialog->setDirectory(proposed);
    } else {
        const QFileInfo where(proposed);
        if (where.isAbsolute()) dialog->setDirectory(where.absolutePath());
        dialog->selectFile(where.fileName());
    }
    dialog->open();
}

QMessageBox::Icon IconOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Information: return QMessageBox::Information;
        case TBoxKind::Warning: return QMessageBox::Warning;
        case TBoxKind::Error: return QMessageBox::Critical;
        case TBoxKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void TMD5FormQt::setUpDialogs() {
    OpenDialog = MakeDialog(this, "OpenDialog", QFileDialog::AcceptOpen);
    ImportDialog = MakeDialog(this, "ImportDialog", QFileDialog::AcceptOpen);
    ImportDialog->setFileMode(QFileDialog::ExistingFile);
    SaveDialog = MakeDialog(this, "SaveDialog", QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // The file is replaced whole or not at all; the user chose its name.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    connect(OpenDialog, &QFileDialog::finished, this, &TMD5FormQt::OpenDialogFinished);
    connect(ImportDialog, &QFileDialog::finished, this, &TMD5FormQt::ImportDialogFinished);
    connect(SaveDialog, &QFileDialog::finished, this, &TMD5FormQt::SaveDialogFinished);
    connect(SaveDialog, &QFileDialog::filterSelected, this, &TMD5FormQt::SaveDialogFilterSelected);
}

void TMD5FormQt::askForFiles(const TFileQuestion& question) {
    OpenDialog->setFileMode(question.folder    ? QFileDialog::Directory
                            : question.several ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::ShowDirsOnly, question.folder);
    Ask(OpenDialog, question);
}

void TMD5FormQt::askForCheckFile(const TFileQuestion& question) { Ask(ImportDialog, question); }

void TMD5FormQt::askForSaveTarget(const TFileQuestion& question) {
    // A name typed without an extension takes the chosen type's, as Windows' dialog has it.
    saveExtensions_.clear();
    for (const TFileFilter& filter : question.filters) saveExtensions_ << Q(filter.extension);
    SaveDialog->setDefaultSuffix(saveExtensions_.value(int(question.selectedFilter)));
    Ask(SaveDialog, question);
}

void TMD5FormQt::OpenDialogFinished(int result) {
    QStringList chosen;
    if (result == QDialog::Accepted) chosen = OpenDialog->selectedFiles();
    // A cancelled dialog too: the buttons and the count are brought up to date.
    policy_.filesChosen(PathBytesOf(chosen));
}

void TMD5FormQt::ImportDialogFinished(int result) {
    if (result != QDialog::Accepted || ImportDialog->selectedFiles().isEmpty()) return;
    policy_.checkFileChosen(
        PathBytesOf(QDir::toNativeSeparators(ImportDialog->selectedFiles().first())));
}

void TMD5FormQt::SaveDialogFinished(int result) {
    if (result != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const qsizetype filter = SaveDialog->nameFilters().indexOf(SaveDialog->selectedNameFilter());
    policy_.saveTargetChosen(PathBytesOf(SaveDialog->selectedFiles().first()),
                             std::size_t(std::max<qsizetype>(filter, 0)));
}

void TMD5FormQt::SaveDialogFilterSelected(const QString& filter) {
    const qsizetype index = SaveDialog->nameFilters().indexOf(filter);
    if (index >= 0) SaveDialog->setDefaultSuffix(saveExtensions_.value(index));
    const QStringList typed = SaveDialog->selectedFiles();
    if (index < 0 || typed.isEmpty()) return;
    const QFileInfo name(typed.first());
    // With the name box empty the dialog answers with its folder: no name to change.
    if (name.isDir()) return;
    const std::string renamed = policy_.saveNameForFilter(
        QFile::encodeName(name.fileName()).toStdString(), std::size_t(index));
    SaveDialog->selectFile(PathFromBytes(renamed));
}

void TMD5FormQt::showBox(const TBox& box) {
    const bool question = box.kind == TBoxKind::Question;
    auto* shown =
        new QMessageBox(IconOf(box.kind), Q(box.caption), Q(box.text),
                        question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    if (question) {
        // Esc and the box's own close say no.
        shown->setEscapeButton(QMessageBox::No);
        connect(shown, &QMessageBox::finished, this, [this, shown] {
            if (ending_) return;
            policy_.questionAnswered(shown->clickedButton() == shown->button(QMessageBox::Yes));
        });
    }
    shown->open();
}
