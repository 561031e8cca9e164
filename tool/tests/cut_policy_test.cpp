// The cut policy: where among the places the rules allow a row of fold or
// fill ends.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace kivrande::tool {
namespace {

using CutPolicy = Layout;

// Rows of Japanese documentation as a reader would break them, each against
// how they broke when a break that joining would not give back as it was
// was never taken.
TEST_F(CutPolicy, RowsEndWhereAReaderWouldEndThem)
{
    struct Rows {
        const char* command;
        int width;
        bool phrases;
        std::string line, rows;
    } const cases[] = {
        // ません。 fits: the space after 。 goes at the break, as Japanese
        // needs none there (not めて…ませ | ん。 すると).
        {"fold", 40, false, "めてエディタを終了しなければなりません。 すると bashbug は完成した報告を",
         "めてエディタを終了しなければなりません。|すると bashbug は完成した報告を"},
        // So does the space between two kana (not 本オプショ | ン は).
        {"fold", 41, false, "上下 8 ビットを入れ換えます。本オプション は -s オプションと同じ動作をします。",
         "上下 8 ビットを入れ換えます。本オプション|は -s オプションと同じ動作をします。"},
        {"fill", 41, false, "上下 8 ビットを入れ換えます。本オプション は -s オプションと同じ動作をします。",
         "上下 8 ビットを入れ換えます。本オプション|は -s オプションと同じ動作をします。"},
        // After 。 and 、 a row ends before Latin text, which joining gives
        // back with nothing between (not しま | す。"/usr…", 場合 | は、etc…).
        {"fill", 40, false,
         "python(1)は考え得る全てのテキスト処理をします。\"/usr/share/doc/python/html/index.html\"を参照下さい。",
         "python(1)は考え得る全てのテキスト処理を|します。|\"/usr/share/doc/python/html/index.html\"|を参照下さい。"},
        {"fill", 40, false, "設定ファイルを変更した場合は、etc/squid/squid.conf のキャッシュサイズを確認してください。",
         "設定ファイルを変更した場合は、|etc/squid/squid.conf のキャッシュサイズ|を確認してください。"},
        // No row runs past the width where a break after 、 fits.
        {"fill", 72, false,
         "拡張したい場合には、network-manager-openconnect、network-manager-openvpn-gnome、"
         "network-manager-pptp-gnome、mobile-broadband-provider-info、gnome-bluetooth などを入れます。",
         "拡張したい場合には、network-manager-openconnect、|network-manager-openvpn-gnome、"
         "network-manager-pptp-gnome、|mobile-broadband-provider-info、gnome-bluetooth などを入れます。"},
        // A katakana word goes whole to the next row where this one stays
        // more than three quarters full (not 式のカットア | ンドペースト).
        {"fold", 40, false, "テキストコンソール上の Unix 式のカットアンドペースト (daemon)",
         "テキストコンソール上の Unix 式の|カットアンドペースト (daemon)"},
        {"fill", 40, false, "次の練習のためにあなたのメインのユーザーアカウントを使いたくない場合には",
         "次の練習のためにあなたのメインの|ユーザーアカウントを使いたくない場合には"},
        // A path after white space begins a row (not これを実行する | と、 /u…).
        {"fold", 20, false, "これを実行すると、 /usr/bin から読む", "これを実行すると、|/usr/bin から読む"},
        // With --phrases, 場合 stays whole.
        {"fold", 40, true, "検索をする必要がある場合、\"/var/lib/dpkg/info/\"ディレクトリーで",
         "検索をする必要がある場合、|\"/var/lib/dpkg/info/\"ディレクトリーで"},
    };
    for (const Rows& c : cases) {
        Settings settings;
        settings.width = c.width;
        settings.phrases = c.phrases;
        EXPECT_EQ(run(c.command, c.line + "\n", settings), c.rows)
            << c.command << " -w " << c.width << (c.phrases ? " --phrases: " : ": ") << c.line;
    }
}

// A break that joining would not give back (a space between a Japanese
// letter and a Latin one where the text had none) is passed over for an
// earlier one that it would while the row stays more than three quarters
// full; fill passes it over wherever the row has another, unless what
// follows it could go on no row either.
TEST_F(CutPolicy, ABreakJoiningWouldNotUndoIsTakenOnlyWhereTheRowNeedsIt)
{
    expect("fold", {
        {"文書の設定とEnglish", 12, "文書の設定|とEnglish"},
        {"設定とEnglishの文", 10, "設定と|Englishの|文"},
    });
    expect("fill", {
        {"設定とEnglishの文", 10, "設定|とEnglish|の文"},
        {"設定と/usr/share/doc/kivrande/READMEの文", 10, "設定と|/usr/share/doc/kivrande/README|の文"},
    });
}

// Where the row after it would be left at most three quarters full (before
// a token that fits a row but not what is left of it), a row ends at an
// earlier place that joining undoes, so that both are fuller than that;
// not where the row itself would then be left as loose. The rows are the
// same however the line comes in, though the text read shows the row
// after it only in part.
TEST_F(CutPolicy, ARowEndsEarlierWhereTheNextWouldBeLeftLoose)
{
    struct Rows {
        const char* command;
        bool phrases;
        std::string line, rows;
    } const cases[] = {
        {"fold", false, "指定されたパッケージの制御ファイル (や他の情報) を表示: dpkg --info foo_VVV-RRR.deb",
         "指定されたパッケージの制御ファイル|(や他の情報) を表示: dpkg --info|foo_VVV-RRR.deb"},
        {"fill", false, "指定されたパッケージの制御ファイル (や他の情報) を表示: dpkg --info foo_VVV-RRR.deb",
         "指定されたパッケージの制御ファイル|(や他の情報) を表示: dpkg --info|foo_VVV-RRR.deb"},
        {"fold", false,
         "APT メカニズムでリモートから取得されたパッケージは消去されるまでは \"/var/cache/apt/archives\" に貯蔵されます。",
         "APT メカニズムでリモートから取得さ|れたパッケージは消去されるまでは|"
         "\"/var/cache/apt/archives\" に貯蔵されま|す。"},
        // With --phrases, at an end of a phrase where the row ended at one.
        {"fold", true, "追加ドキュメントのインストールについて、詳細は「指定場所へのファイルのインストール」 を見てください。",
         "追加ドキュメントのインストールに|ついて、詳細は「指定場所へのファイルの|インストール」 を見てください。"},
        // Not where the row would be left loose itself.
        {"fold", false, "ab " + std::string(36, 'c') + " gh " + std::string(38, 't') + " m",
         "ab " + std::string(36, 'c') + "|gh|" + std::string(38, 't') + " m"},
    };
    for (const Rows& c : cases) {
        Settings settings;
        settings.width = 40;
        settings.phrases = c.phrases;
        const std::string input = c.line + "\n";
        EXPECT_EQ(run(c.command, input, settings), c.rows)
            << c.command << (c.phrases ? " --phrases: " : ": ") << c.line;
        for (std::size_t window = 16; window < input.size(); ++window)
            ASSERT_EQ(run(c.command, input, settings, "UTF-8", true, window), c.rows)
                << c.command << " in windows of " << window << ": " << c.line;
    }
}

// A URL or path that fits no row by itself is cut wherever it begins, so
// it begins on the row before it where that row would be left loose; one
// that fits a row is not cut.
TEST_F(CutPolicy, ATokenWiderThanARowBeginsOnTheRowBeforeIt)
{
    expect("fold", {
        {"詳細は https://www.example.org/docs/guide/index.html を見る", 30,
         "詳細は https://|www.example.org/docs/guide/|index.html を見る"},
        {"詳細については https://www.example.org/ を見る", 30, "詳細については|https://www.example.org/ を見|る"},
        // Not before ".", which the strict rules keep from a row's start
        // where another place lets the row end, nor after the first "/".
        {"詳細は /aaaaaaaaaaa/.cccc/dddddddddddddddd を見る", 24,
         "詳細は|/aaaaaaaaaaa/.cccc/|dddddddddddddddd を見る"},
    });
}

}  // namespace
}  // namespace kivrande::tool
