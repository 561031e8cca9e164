// fold and fill with --phrases: rows end between phrases of Japanese text.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace kivrande::tool {
namespace {

using PhraseLayout = Layout;

// Among the places the rules allow, --phrases takes one between two
// phrases where the row leaves at most an eighth of the width unused (four
// columns on a narrow row), and keeps a katakana or kanji word whole
// wherever the row has another place to end, however short that leaves it.
TEST_F(PhraseLayout, PhrasesMoveABreakBackToTheEndOfAPhrase)
{
    struct Folded {
        std::string line;
        int width;
        std::string rows;
    } const cases[] = {
        {"古い図書館の二階には、誰も読まない辞書が並ぶ。", 14,
         "古い図書館の|二階には、誰も|読まない辞書が|並ぶ。"},
        {"最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。", 20,
         "最小ユーザー数を|超えると、キャンセル|待ちの一覧に名前が|載ります。"},
        {"この機能を使うと、インストーラーが自動で起動します。", 22,
         "この機能を使うと、|インストーラーが自動で|起動します。"},
        // Where the phrase would leave the row too short, the rules alone.
        {"設定ファイルを書き換えた", 20, "設定ファイルを書き換|えた"},
        {"このパッケージはインターナショナリゼーションに対応する", 30,
         "このパッケージは|インターナショナリゼーションに|対応する"},
        // Not ディレク|トリ, though the row is left two thirds full.
        {"場合は、.AppleDouble ディレクトリも削除する。", 30,
         "場合は、.AppleDouble|ディレクトリも削除する。"},
    };
    for (const Folded& c : cases) {
        Settings settings;
        settings.width = c.width;
        settings.phrases = true;
        EXPECT_EQ(run("fold", c.line + "\n", settings), c.rows) << c.line;
    }
}

// Text without kana is not Japanese: --phrases leaves English and Chinese
// as they were, while it changes Japanese.
TEST_F(PhraseLayout, PhrasesLeaveTextWithoutKanaAsItWas)
{
    const std::string english =
        "The quick fold of a long paragraph keeps every word whole, breaks after "
        "hyphens in track-at-once and after slashes in /usr/share/doc/kivrande.\n";
    const std::string chinese =
        "这个工具把每一行折成不超过指定宽度的几行，标点符号不会出现在行首。"
        "我们在北京和上海的办公室里测试了它，结果完全一样。\n";
    for (const char* command : {"fold", "fill"}) {
        for (int width : {9, 16, 30}) {
            Settings plain, phrases;
            plain.width = phrases.width = width;
            phrases.phrases = true;
            for (const std::string& text : {english, chinese, english + chinese})
                EXPECT_EQ(run(command, text, phrases), run(command, text, plain))
                    << command << " " << width << " " << text;
        }
    }
    Settings plain, phrases;
    plain.width = phrases.width = 20;
    phrases.phrases = true;
    const std::string japanese = "最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。\n";
    EXPECT_NE(run("fold", japanese, phrases), run("fold", japanese, plain));
}

// Fill reads phrases in the whole paragraph, so where its lines were
// broken does not matter.
TEST_F(PhraseLayout, FillWithPhrasesLaysOutAParagraphAsOneLine)
{
    const std::string sentences[] = {
        "朝の電車はいつもより空いていて、窓の外には薄い霧がかかっていた。",
        "設定ファイルを書き換えたあとで、サービスを再起動してください。",
        "最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。",
        "彼女は「また明日ね」と言って、駅の改札を小走りで抜けていった。",
    };
    std::string one_line, several;
    for (const std::string& sentence : sentences) {
        one_line += sentence;
        // Broken inside the sentence, between two Japanese characters, where
        // joining puts nothing.
        several += sentence.substr(0, 9) + "\n" + sentence.substr(9);
        several += "\n";
    }
    one_line += "\n";
    for (int width : {16, 30, 40, 75}) {
        Settings settings;
        settings.width = width;
        settings.phrases = true;
        EXPECT_EQ(run("fill", several, settings), run("fill", one_line, settings)) << width;
    }
}

}  // namespace
}  // namespace kivrande::tool
