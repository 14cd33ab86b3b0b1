// The policy's frame: what it shows, which commands it takes when, the window's close and the
// logo. The commands themselves live beside what they work on: PathIntake.cpp (files coming in),
// ListPair.cpp (the two lists, their selections, copying), RunFrames.cpp (the run), Saving.cpp.
#include "WindowPolicy.h"

#include "Algorithms.h"
#include "CheckFile.h"
#include "HowToPage.h"
#include "WindowTexts.h"

TWindowPolicy::TWindowPolicy(IWindowFace& face, TSettings settings)
    : face_(face), settings_(std::move(settings)) {
    const TRememberedValues kept = remembered();
    if (const std::optional<std::string> tag = kept.text(SettingName::Algorithm)) {
        algorithm_ = AlgorithmOfTag(*tag).value_or(algorithm_);
    }
    // The open dialogs start in the folder, offering no name.
    if (const std::optional<std::string> folder = kept.folder(SettingName::AddFolder)) {
        intake_.proposedOpenPath = *folder + '/';
    }
    saving_.savedFolder = kept.folder(SettingName::SaveFolder).value_or("");
    intake_.listNewFiles = kept.flag(SettingName::ListNewFiles).value_or(false);
    view_.statusText = Text(TTextId::Ready);
    view_.figuresText = Text(TTextId::Welcome);
    refreshDerived();
}

void TWindowPolicy::show() {
    refreshDerived();
    face_.showView(view_);
}

void TWindowPolicy::refreshDerived() {
    // While a run or an add goes on, the Calculate button stops it.
    if (busy()) {
        view_.calculateText = Text(TTextId::StopButton);
        view_.calculateToolTip = StopToolTip();
    } else {
        view_.calculateText = Text(TTextId::CalculateButton);
        view_.calculateToolTip = ToolTipOf(ControlDescription(TControl::CalculateBtn));
    }
    view_.busyCursor = Calculating();
    std::array<bool, CommandCount>& enabled = view_.enabled;
    const bool idle = !busy();
    // While a run or an add goes on, only the button that stops it may be pressed.
    for (std::size_t i = 0; i < ButtonCount; ++i) {
        enabled[i] = idle ? buttons_[i] : i == std::size_t(TCommand::Calculate);
    }
    const auto set = [&](TCommand command, bool on) { enabled[std::size_t(command)] = on; };
    const std::size_t files = session_.entries().size();
    set(TCommand::Close, true);
    set(TCommand::Stop, !idle);
    set(TCommand::AddFolder, enabled[std::size_t(TCommand::Add)]);
    set(TCommand::ImportCheckFile, enabled[std::size_t(TCommand::Add)]);
    set(TCommand::ListNewFiles, idle);
    view_.checked[std::size_t(TCommand::ListNewFiles)] = intake_.listNewFiles;
    // A pasted digest is one file's: with several selected, which one would be unclear.
    set(TCommand::CompareWithClipboard, idle && view_.selectedFiles.count() == 1);
    set(TCommand::CopyPath, !view_.selectedFiles.empty());
    set(TCommand::OpenFolder, !view_.selectedFiles.empty());
    set(TCommand::SelectAll, !Calculating() && files > 0);
    const bool digestSelected = !copyText(TCopy::Digest).empty();
    set(TCommand::CopyDigest, digestSelected);
    set(TCommand::CopyChecksumLine, digestSelected);
    set(TCommand::OpenHowTo, true);
    // Chosen for the next run: a run under way keeps the algorithm it started with.
    for (const TAlgorithmFacts& facts : Algorithms()) {
        set(CommandFor(facts.algorithm), !Calculating());
        view_.checked[std::size_t(CommandFor(facts.algorithm))] = facts.algorithm == algorithm_;
    }
}

void TWindowPolicy::perform(TCommand command) {
    if (command == TCommand::Count || !enabled(command)) return;
    switch (command) {
        case TCommand::Add: AddBtnClick(); return;
        case TCommand::Delete: DeleteBtnClick(); return;
        case TCommand::Clear: ClearBtnClick(); return;
        case TCommand::Calculate: CalculateBtnClick(); return;
        case TCommand::Save: SaveBtnClick(); return;
        case TCommand::Quit: QuitBtnClick(); return;
        case TCommand::Close: FormClose(); return;
        case TCommand::Stop: EscapeKeyPress(); return;
        case TCommand::AddFolder: AddFolderClick(); return;
        case TCommand::ImportCheckFile: ImportCheckFileClick(); return;
        case TCommand::ListNewFiles: toggleListNewFiles(); return;
        case TCommand::CompareWithClipboard: CompareWithClipboard(face_.clipboardText()); return;
        case TCommand::CopyPath: face_.setClipboardText(copyText(TCopy::Path)); return;
        case TCommand::CopyDigest: face_.setClipboardText(copyText(TCopy::Digest)); return;
        case TCommand::CopyChecksumLine:
            face_.setClipboardText(copyText(TCopy::ChecksumLine));
            return;
        case TCommand::OpenFolder: {
            const long row = view_.selectedFiles.current >= 0
                                 ? view_.selectedFiles.current
                                 : long(view_.selectedFiles.ranges.front().first);
            face_.showFolder(FolderOf(session_.entries()[std::size_t(row)].path));
            return;
        }
        case TCommand::SelectAll: {
            const long current = view_.selectedFiles.current >= 0 ? view_.selectedFiles.current : 0;
            selectFiles(TSelection::Normalised({{0, session_.entries().size() - 1}}, current,
                                               session_.entries().size()));
            show();
            return;
        }
        case TCommand::OpenHowTo: MD5LogoClick(); return;
        case TCommand::Count: return;
        default:
            if (const std::optional<TAlgorithm> algorithm = AlgorithmOfCommand(command)) {
                algorithm_ = *algorithm;
                remembered().setText(SettingName::Algorithm, std::string(FactsOf(algorithm_).tag));
                show();
            }
            return;
    }
}

void TWindowPolicy::toggleListNewFiles() {
    intake_.listNewFiles = !intake_.listNewFiles;
    remembered().setFlag(SettingName::ListNewFiles, intake_.listNewFiles);
    show();
    // The check files opened before bring in their folders' new files now.
    if (intake_.listNewFiles && !intake_.checkFilesNotWalked.empty()) {
        addPathsAs(std::exchange(intake_.checkFilesNotWalked, {}), {true, true, true});
    }
}

void TWindowPolicy::showBox(TBoxKind kind, const std::string& text) {
    face_.showBox({kind, Text(TTextId::WindowTitle), text});
}

void TWindowPolicy::showErrorBox(const std::string& message) {
    showBox(TBoxKind::Error, ErrorBoxText(message));
}

void TWindowPolicy::showFigures(const std::string& text, bool withToolTip) {
    view_.figuresText = text;
    view_.figuresToolTip = withToolTip ? text : std::string();
}

// ---- the window

void TWindowPolicy::MD5LogoClick() {
    std::string address = settings_.homePage.empty() ? ConfiguredHomePage() : settings_.homePage;
    if (address.empty()) address = howToPage();
    // Nowhere to go (the page was not installed): as with a browser that does not start, the
    // click does nothing.
    if (!address.empty()) face_.openWebPage(address);
}

std::string TWindowPolicy::howToPage() const {
    return HowToPageAddress(settings_.programFolder, CurrentLanguage());
}

void TWindowPolicy::QuitBtnClick() {
    if (!enabled(TCommand::Quit)) return;
    FormClose();
}

void TWindowPolicy::FormClose() {
    if (closing_.ended) return;
    if (!Calculating()) {
        endProgram();
        return;
    }
    // Closing in the middle of a run is a question, not a refusal without a word: the user may
    // have forgotten the run, or want to give it up.
    if (closing_.quitWhenOver || closing_.askingToQuit) return;
    closing_.askingToQuit = true;
    showBox(TBoxKind::Question, Text(TTextId::CloseQuestion));
}

void TWindowPolicy::questionAnswered(bool yes) {
    closing_.askingToQuit = false;
    if (!yes || closing_.ended) return;
    closing_.quitWhenOver = true;
    if (!Calculating()) {
        endProgram();
        return;
    }
    EscapeKeyPress();
}

void TWindowPolicy::SessionEnding() {
    // Nobody is left to answer a question or read a box: the run is stopped, and the program
    // ends once it is over.
    closing_.quitWhenOver = true;
    if (!Calculating()) {
        endProgram();
        return;
    }
    EscapeKeyPress();
}

std::optional<TWindowPlace> TWindowPolicy::rememberedPlace() const {
    const TRememberedValues kept = remembered();
    const TWindowDescription& window = WindowDescription();
    // Sizes beyond any screen's, and places beyond any desktop's, are not the window's.
    constexpr int Farthest = 1 << 16;
    const std::optional<int> left = kept.number(SettingName::WindowLeft, -Farthest, Farthest);
    const std::optional<int> top = kept.number(SettingName::WindowTop, -Farthest, Farthest);
    const std::optional<int> width =
        kept.number(SettingName::WindowWidth, window.clientWidth, Farthest);
    const std::optional<int> height =
        kept.number(SettingName::WindowHeight, window.clientHeight, Farthest);
    if (!left || !top || !width || !height) return std::nullopt;
    return TWindowPlace{*left, *top, *width, *height,
                        kept.flag(SettingName::WindowMaximised).value_or(false)};
}

void TWindowPolicy::endProgram() {
    if (closing_.ended) return;
    closing_.ended = true;
    if (place_) {
        TRememberedValues kept = remembered();
        kept.setNumber(SettingName::WindowLeft, place_->left);
        kept.setNumber(SettingName::WindowTop, place_->top);
        kept.setNumber(SettingName::WindowWidth, place_->width);
        kept.setNumber(SettingName::WindowHeight, place_->height);
        kept.setFlag(SettingName::WindowMaximised, place_->maximised);
    }
    stopAdding();
    face_.setFrameTimer(false);
    face_.endProgram();
}
