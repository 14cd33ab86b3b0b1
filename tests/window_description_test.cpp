// The window as data and its words: every text in every language with the same placeholders, the
// language a desktop gets, and a layout, keys and menus that make sense together. Plain C++, so
// that the Windows build is held to the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Settings.h"
#include "WindowDescription.h"

namespace {

bool HasPlaceholder(const std::string& text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9') return true;
    }
    return false;
}

// Every text of every language says something and uses the placeholders English uses: a text
// about a count has a form for each of its language's plural forms, and a form may leave the
// count out where it stands for one count alone ("The file matches its checksum").
TEST(CatalogueTest, EveryTextIsInEveryLanguageWithTheSamePlaceholders) {
    for (std::size_t language = 0; language < LanguageCount; ++language) {
        SCOPED_TRACE(LanguageFileSuffix(TLanguage(language)));
        for (std::size_t i = 1; i < std::size_t(TTextId::Count); ++i) {
            const TTextId id = TTextId(i);
            const std::string english = TextIn(TLanguage::en, id);
            SCOPED_TRACE(english);
            const int placeholders = PlaceholderCount(english);
            int most = 0;
            for (const std::string form : TextForms(TLanguage(language), id)) {
                EXPECT_FALSE(form.empty());
                EXPECT_LE(PlaceholderCount(form), placeholders) << form;
                most = std::max(most, PlaceholderCount(form));
            }
            EXPECT_EQ(most, placeholders);
            // Filled with as many arguments as it asks for, nothing of a placeholder is left.
            std::string filled;
            switch (placeholders) {
                case 0: filled = TextIn(TLanguage(language), id); break;
                case 1: filled = TextIn(TLanguage(language), id, {"x"}); break;
                case 2: filled = TextIn(TLanguage(language), id, {"x", "x"}); break;
                case 3: filled = TextIn(TLanguage(language), id, {"x", "x", "x"}); break;
                case 4: filled = TextIn(TLanguage(language), id, {"x", "x", "x", "x"}); break;
                case 5: filled = TextIn(TLanguage(language), id, {"x", "x", "x", "x", "x"}); break;
                case 6:
                    filled = TextIn(TLanguage(language), id, {"x", "x", "x", "x", "x", "x"});
                    break;
                default: ADD_FAILURE() << "more placeholders than the test fills";
            }
            EXPECT_FALSE(HasPlaceholder(filled)) << filled;
        }
    }
}

// A count picks its form by the plural rule in the language's file.
TEST(CatalogueTest, ACountTakesItsLanguagesPluralForm) {
    const struct {
        TLanguage language;
        std::size_t count;
        const char* said;
    } cases[] = {
        {TLanguage::en, 0, "0 files could not be read"},
        {TLanguage::en, 1, "1 file could not be read"},
        {TLanguage::en, 2, "2 files could not be read"},
        {TLanguage::en, 101, "101 files could not be read"},
        {TLanguage::zh_CN, 1, "共 1 个文件无法读取"},
        {TLanguage::zh_CN, 2, "共 2 个文件无法读取"},
        {TLanguage::zh_TW, 1, "共 1 個檔案無法讀取"},
        {TLanguage::zh_TW, 2, "共 2 個檔案無法讀取"},
    };
    for (const auto& test : cases) {
        SetLanguage(test.language);
        EXPECT_EQ(CountText(TTextId::FilesUnreadable, test.count), test.said);
    }
    SetLanguage(TLanguage::zh_CN);
}

// The window's own words, which users and their habits know, stay word for word.
TEST(CatalogueTest, TheWindowsChineseWordsStayAsTheyAre) {
    const struct {
        TTextId id;
        const char* chinese;
    } words[] = {
        {TTextId::WindowTitle, "云杼 MD5校验工具"},
        {TTextId::FilesLabel, "需校验的文件"},
        {TTextId::ResultsLabel, "文件校验结果"},
        {TTextId::CurrentProgressLabel, "当前进度："},
        {TTextId::AllProgressLabel, "整体进度："},
        {TTextId::AddButton, "添加文件"},
        {TTextId::DeleteButton, "删除文件"},
        {TTextId::ClearButton, "清空列表"},
        {TTextId::CalculateButton, "计算"},
        {TTextId::SaveButton, "保存结果"},
        {TTextId::QuitButton, "退出"},
        {TTextId::LogoToolTip, "MD5校验工具"},
        {TTextId::Ready, "准备就绪"},
        {TTextId::Welcome, "欢迎使用云杼 MD5校验工具！"},
        {TTextId::FilesToCalculate, "待计算的文件总数:%1"},
        {TTextId::Calculating, "正在计算，请稍候。"},
        {TTextId::Finished, "计算完毕"},
        {TTextId::OpenTitle, "请选择需要计算的文件"},
        {TTextId::SaveTitle, "结果另存为"},
    };
    for (const auto& word : words) EXPECT_EQ(TextIn(TLanguage::zh_CN, word.id), word.chinese);
    EXPECT_EQ(TextIn(TLanguage::en, TTextId::CannotOpenFile, {"/a", "why"}),
              "Cannot open file \"/a\". why");
    for (const TLanguage language : {TLanguage::zh_CN, TLanguage::zh_TW}) {
        EXPECT_EQ(TextIn(language, TTextId::CannotOpenFile, {"/a", "why"}),
                  "Cannot open file \"/a\". why");
    }
}

// Simplified Chinese for mainland China, Singapore and where no language is set; Traditional for
// Taiwan, Hong Kong, Macau and the Traditional script; English for every other; the first of the
// desktop's languages that the program speaks; CHECKMD5_LANGUAGE before all.
TEST(CatalogueTest, TheDesktopsLanguageChoosesOneTheProgramSpeaks) {
    const struct {
        std::vector<std::string> languages;
        const char* forced;
        TLanguage expected;
    } cases[] = {
        {{"zh_CN.UTF-8"}, "", TLanguage::zh_CN},
        {{"zh-CN", "en-US"}, "", TLanguage::zh_CN},
        {{"zh_SG"}, "", TLanguage::zh_CN},
        {{"zh"}, "", TLanguage::zh_CN},
        {{"zh-Hans-HK"}, "", TLanguage::zh_CN},
        {{"zh_TW.UTF-8"}, "", TLanguage::zh_TW},
        {{"zh_HK"}, "", TLanguage::zh_TW},
        {{"zh_MO"}, "", TLanguage::zh_TW},
        {{"zh-Hant"}, "", TLanguage::zh_TW},
        {{"zh_Hant_TW"}, "", TLanguage::zh_TW},
        {{"zh-hant-hk"}, "", TLanguage::zh_TW},
        {{"C"}, "", TLanguage::zh_CN},
        {{"POSIX"}, "", TLanguage::zh_CN},
        {{"C.UTF-8"}, "", TLanguage::zh_CN},
        {{}, "", TLanguage::zh_CN},
        {{"en_US"}, "", TLanguage::en},
        {{"en-US", "zh-CN"}, "", TLanguage::en},
        {{"de_DE"}, "", TLanguage::en},
        {{"fr"}, "", TLanguage::en},
        {{"de-DE", "zh-TW"}, "", TLanguage::zh_TW},
        {{"zhx"}, "", TLanguage::en},
        {{"zh-CN"}, "en", TLanguage::en},
        {{"fr-FR"}, "zh_CN", TLanguage::zh_CN},
        {{"en-US"}, "zh-Hant", TLanguage::zh_TW},
        {{"en-US"}, "zh_TW", TLanguage::zh_TW},
        {{"fr-FR"}, "nonsense", TLanguage::en},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LanguageFor(test.languages, test.forced), test.expected)
            << (test.languages.empty() ? "(none)" : test.languages.front()) << " " << test.forced;
    }
}

TEST(WindowDescriptionTest, EveryControlHasItsPlaceAndAName) {
    const TWindowDescription& window = WindowDescription();
    std::set<std::string> names;
    std::set<int> tabOrders;
    for (const TControlDescription& control : Controls()) {
        SCOPED_TRACE(control.name);
        EXPECT_TRUE(names.insert(control.name).second) << "names are unique";
        const TRect& at = control.place;
        EXPECT_GE(at.left, 0);
        EXPECT_GE(at.top, 0);
        EXPECT_LE(at.left + at.width, window.clientWidth);
        EXPECT_LE(at.top + at.height, window.clientHeight);
        if (control.tabOrder > 0) {
            EXPECT_TRUE(tabOrders.insert(control.tabOrder).second);
        }
        // A screen reader has a name for everything but the background.
        if (control.role != TRole::Picture && control.role != TRole::StatusBar) {
            EXPECT_FALSE(AccessibleNameOf(control).empty());
        }
        if (control.role == TRole::Button) {
            EXPECT_NE(control.command, TCommand::Count);
            EXPECT_EQ(ButtonFor(control.command), &control);
        }
    }
    // Two controls side by side never overlap, but for the background under them all.
    for (const TControlDescription& a : Controls()) {
        for (const TControlDescription& b : Controls()) {
            if (&a == &b || a.role == TRole::Picture || b.role == TRole::Picture) continue;
            const bool apart = a.place.left + a.place.width <= b.place.left ||
                               b.place.left + b.place.width <= a.place.left ||
                               a.place.top + a.place.height <= b.place.top ||
                               b.place.top + b.place.height <= a.place.top;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    }
    EXPECT_EQ(ToolTipOf(ControlDescription(TControl::AddBtn)), "添加文件或文件夹 (Ctrl+O)");
    EXPECT_EQ(ToolTipOf(ControlDescription(TControl::CalculateBtn)), "计算 (F5)");
    EXPECT_EQ(ToolTipOf(ControlDescription(TControl::QuitBtn)), "退出 (Ctrl+Q)");
    int panels = 0;
    for (const TPanelDescription& panel : StatusPanels()) panels += panel.width;
    EXPECT_LT(panels, window.clientWidth) << "the last panel has room";
}

// At its first size each control is where the description puts it; in a larger window the lists
// take the room, what is below them moves down, the buttons keep their size and their distance
// from the bottom right corner, and still nothing overlaps.
TEST(WindowDescriptionTest, ALargerWindowGivesItsRoomToTheLists) {
    const TWindowDescription& window = WindowDescription();
    const auto placeIn = [](TControl control, int width, int height) {
        return PlaceIn(ControlDescription(control), width, height);
    };
    const struct {
        int wider, taller;
    } sizes[] = {{0, 0}, {1, 1}, {300, 0}, {0, 250}, {912, 360}, {-100, -50}};
    for (const auto& size : sizes) {
        const int width = window.clientWidth + std::max(size.wider, 0);
        const int height = window.clientHeight + std::max(size.taller, 0);
        const int wider = width - window.clientWidth, taller = height - window.clientHeight;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<TRect> places;
        for (const TControlDescription& control : Controls()) {
            SCOPED_TRACE(control.name);
            const TRect at = PlaceIn(control, window.clientWidth + size.wider,
                                     window.clientHeight + size.taller);
            const TRect& first = control.place;
            places.push_back(at);
            if (wider == 0 && taller == 0) {
                EXPECT_EQ(at, first);
            }
            EXPECT_LE(at.left + at.width, width);
            EXPECT_LE(at.top + at.height, height);
            if (control.role == TRole::Button) {
                EXPECT_EQ(at.width, first.width);
                EXPECT_EQ(at.height, first.height);
                EXPECT_EQ(width - at.left, window.clientWidth - first.left);
                EXPECT_EQ(height - at.top, window.clientHeight - first.top);
            }
            if (control.role == TRole::StatusBar) {
                EXPECT_EQ(at, (TRect{0, height - first.height, width, first.height}));
            }
        }
        for (std::size_t a = 0; a < places.size(); ++a) {
            for (std::size_t b = 0; b < places.size(); ++b) {
                if (a == b || Controls()[a].role == TRole::Picture ||
                    Controls()[b].role == TRole::Picture) {
                    continue;
                }
                const TRect &one = places[a], &other = places[b];
                EXPECT_TRUE(
                    one.left + one.width <= other.left || other.left + other.width <= one.left ||
                    one.top + one.height <= other.top || other.top + other.height <= one.top)
                    << Controls()[a].name << " overlaps " << Controls()[b].name;
            }
        }
        // All the room to the two lists, two thirds of its width to the results; the gap between
        // them and the margins stay.
        const TRect files = placeIn(TControl::NeedCheckFileList, width, height);
        const TRect results = placeIn(TControl::FileResultList, width, height);
        const TRect firstFiles = ControlDescription(TControl::NeedCheckFileList).place;
        const TRect firstResults = ControlDescription(TControl::FileResultList).place;
        EXPECT_EQ(files.width + results.width, firstFiles.width + firstResults.width + wider);
        EXPECT_EQ(results.left - (files.left + files.width),
                  firstResults.left - (firstFiles.left + firstFiles.width));
        EXPECT_GE(results.width - firstResults.width, (files.width - firstFiles.width) * 3 / 2);
        EXPECT_EQ(files.height, firstFiles.height + taller);
        EXPECT_EQ(results.height, firstResults.height + taller);
        EXPECT_EQ(placeIn(TControl::ResultsLabel, width, height).left - results.left,
                  ControlDescription(TControl::ResultsLabel).place.left - firstResults.left);
    }
}

// A window opens where it was last, on the screen it was on; on another screen, or smaller, where
// that screen is gone or smaller now; never smaller than its first size.
TEST(WindowDescriptionTest, AWindowIsKeptOnTheScreensThereAre) {
    const TRect primary{0, 0, 1920, 1040}, right{1920, 0, 1280, 984}, small{0, 0, 800, 560};
    const struct {
        const char* name;
        TRect place;
        std::vector<TRect> screens;
        TRect expected;
    } cases[] = {
        {"wholly on the primary screen", {100, 80, 900, 600}, {primary}, {100, 80, 900, 600}},
        {"wholly on the second", {2000, 50, 900, 600}, {primary, right}, {2000, 50, 900, 600}},
        {"the second screen gone", {2000, 50, 900, 600}, {primary}, {1020, 50, 900, 600}},
        {"across two: on the one it overlaps most",
         {1800, 10, 900, 600},
         {primary, right},
         {1920, 10, 900, 600}},
        {"above and left of every screen",
         {-5000, -3000, 700, 560},
         {primary, right},
         {0, 0, 700, 560}},
        {"larger than the screen", {0, 0, 2500, 1200}, {primary}, {0, 0, 1920, 1040}},
        {"a screen smaller than the first size", {50, 50, 1000, 700}, {small}, {0, 0, 800, 560}},
        {"no screen known", {-40, 7, 700, 560}, {}, {-40, 7, 700, 560}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(KeptOnScreen(test.place, test.screens, 688, 540), test.expected) << test.name;
    }
    // Never smaller than the smallest, even on a screen smaller than that.
    EXPECT_EQ(KeptOnScreen({0, 0, 688, 540}, std::vector<TRect>{{0, 0, 640, 480}}, 688, 540),
              (TRect{0, 0, 688, 540}));
}

TEST(WindowDescriptionTest, EachKeyGivesOneCommandWhereTheFocusIs) {
    const struct {
        const char* key;
        TKeyScope focus;
        TCommand command;
    } cases[] = {
        {"Ctrl+O", TKeyScope::Window, TCommand::Add},
        {"F5", TKeyScope::FileList, TCommand::Calculate},
        {"Ctrl+S", TKeyScope::ResultList, TCommand::Save},
        {"Ctrl+Q", TKeyScope::Window, TCommand::Close},
        {"Delete", TKeyScope::FileList, TCommand::Delete},
        {"Esc", TKeyScope::ResultList, TCommand::Stop},
        {"Ctrl+V", TKeyScope::Window, TCommand::CompareWithClipboard},
        {"Ctrl+V", TKeyScope::ResultList, TCommand::CompareWithClipboard},
        {"Ctrl+C", TKeyScope::FileList, TCommand::CopyPath},
        {"Ctrl+C", TKeyScope::ResultList, TCommand::CopyDigest},
        {"Ctrl+C", TKeyScope::Window, TCommand::Count},
        {"Ctrl+A", TKeyScope::FileList, TCommand::SelectAll},
        {"Ctrl+A", TKeyScope::Window, TCommand::Count},
        {"Ctrl+Z", TKeyScope::Window, TCommand::Count},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(CommandForKey(test.key, test.focus), test.command)
            << test.key << " in scope " << int(test.focus);
    }
    EXPECT_STREQ(MenuKeyOf(TControl::NeedCheckFileList, TCommand::CopyPath), "Ctrl+C");
    EXPECT_STREQ(MenuKeyOf(TControl::FileResultList, TCommand::CopyDigest), "Ctrl+C");
    EXPECT_STREQ(MenuKeyOf(TControl::NeedCheckFileList, TCommand::CompareWithClipboard), "Ctrl+V");
    EXPECT_EQ(MenuKeyOf(TControl::NeedCheckFileList, TCommand::AddFolder), nullptr);
    for (const TControl list : {TControl::NeedCheckFileList, TControl::FileResultList}) {
        EXPECT_FALSE(MenuOf(list).empty());
        for (const TMenuRow& row : MenuOf(list)) {
            if (row.command != TCommand::Count) {
                EXPECT_NE(row.text, TTextId::None);
            }
        }
    }
}

}  // namespace
