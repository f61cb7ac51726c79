/*
 * Tests the deep-link path from the command line to the desktop. accept_link picks the single link
 * of a configured scheme from the arguments, parse_url serialises it the way the URL standard
 * does, and deep_link_schemes reads the schemes from the plugin configuration. The xdg helpers
 * then write the desktop entry, the icon and mimeapps.list that make the program the scheme's
 * default handler. The DeepLink and Autostart components run on an App built without a display,
 * and the file tests work in a temporary XDG home, so the user's own folders are not touched.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/components/autostart.h"
#include "framework/components/deep_link.h"
#include "framework/components/deep_link_settings.h"
#include "framework/linux/desktop_entry.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/scheme_handlers.h"
#include "framework/tests/temp_xdg_home.h"
#include "framework/url.h"

namespace {

// kSchemes is the configured list most tests share. kProgram fills argv[0] and the Exec line, and
// no test runs it.
const std::vector<std::string> kSchemes{"orvantancepellit"};
const std::string kProgram = "/opt/op/bin/orvantance-pellit-desktop";

// Pairs a whole argument vector, argv[0] included, with the link accept_link must return, or
// nullopt when it must refuse.
struct AcceptCase {
  std::vector<std::string> args;
  std::optional<std::string> link;
};

TEST(AcceptLink, TakesExactlyOneLinkOfAConfiguredScheme) {
  // The refusals show the rule: argv[0] must be followed by exactly one argument, and that
  // argument must be valid UTF-8 with a configured scheme. Other schemes, file paths,
  // scheme-relative or relative text, an empty argument, two links, a bare program and an empty
  // vector all give nullopt.
  const AcceptCase cases[] = {
      {{kProgram, "orvantancepellit://join/abc"}, "orvantancepellit://join/abc"},
      // The scheme is lowercased; an opaque host keeps its case, as in a browser.
      {{kProgram, "ORVANTANCEPELLIT://JOIN/abc"}, "orvantancepellit://JOIN/abc"},
      {{kProgram, "OrvantancePellit:join"}, "orvantancepellit:join"},
      // '"' is percent-encoded in a path, '\' is an ordinary character in
      // such URLs: the page's `new URL()` gives the same text.
      {{kProgram, "orvantancepellit://join/a\"b\\c"}, "orvantancepellit://join/a%22b\\c"},
      // '|' is an ordinary path character; only the hand-over splits on it.
      {{kProgram, "orvantancepellit://join/a|b"}, "orvantancepellit://join/a|b"},
      {{kProgram, "https://example.org/join/abc"}, std::nullopt},
      {{kProgram, "otherscheme://join/abc"}, std::nullopt},
      {{kProgram, "/home/someone/invite.txt"}, std::nullopt},
      {{kProgram, "C:\\Users\\someone\\invite.txt"}, std::nullopt},
      {{kProgram, "//join/abc"}, std::nullopt},
      {{kProgram, "join/abc"}, std::nullopt},
      {{kProgram, ""}, std::nullopt},
      {{kProgram, "orvantancepellit://join/abc", "orvantancepellit://join/def"}, std::nullopt},
      {{kProgram}, std::nullopt},
      {{}, std::nullopt},
      // Not UTF-8: no page could be handed this text.
      {{kProgram, "orvantancepellit://join/\xff"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "<none>" : c.args.back());
    EXPECT_EQ(fw::accept_link(c.args, kSchemes), c.link);
  }
}

TEST(AcceptLink, MatchesConfiguredSchemesWhateverTheirCase) {
  EXPECT_EQ(fw::accept_link({kProgram, "b://x"}, {"A", "B"}), "b://x");
  EXPECT_EQ(fw::accept_link({kProgram, "b://x"}, {}), std::nullopt);
}

// Expected texts are what `new URL(input).href` gives in the web view's engine.
TEST(ParseUrl, SerialisesAsTheUrlStandardDoes) {
  // Traced examples. Dot segments are resolved ("/a/./b/../c" becomes "/a/c", and "%2e%2E" counts
  // as ".."). The port "0080" becomes "80". An empty port or empty credentials vanish. Non-ASCII
  // bytes and spaces in a path are percent-encoded one byte at a time. Surrounding spaces are
  // trimmed, and tabs and newlines inside are removed.
  const std::pair<const char*, const char*> cases[] = {
      {"orvantancepellit://join/a^b`c{d}e", "orvantancepellit://join/a%5Eb%60c%7Bd%7De"},
      {"orvantancepellit:x\"y", "orvantancepellit:x\"y"},
      {"orvantancepellit:///a/./b/../c", "orvantancepellit:///a/c"},
      {"orvantancepellit://h/%2e%2E/x", "orvantancepellit://h/x"},
      {"orvantancepellit://u:p@h:0080/p?q\"#f\"`", "orvantancepellit://u:p@h:80/p?q%22#f%22%60"},
      {"orvantancepellit://@h/", "orvantancepellit://h/"},
      {"orvantancepellit://h:/x", "orvantancepellit://h/x"},
      {"orvantancepellit://h", "orvantancepellit://h"},
      {"orvantancepellit:/.//x", "orvantancepellit:/.//x"},
      {"orvantancepellit://h/\xc3\xa4 \xe2\x82\xac", "orvantancepellit://h/%C3%A4%20%E2%82%AC"},
      {"  orvantancepellit://h/a\tb\n  ", "orvantancepellit://h/ab"},
  };
  for (const auto& [input, href] : cases) {
    SCOPED_TRACE(input);
    auto url = fw::parse_url(input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href, href);
  }
  // Refused inputs: a '|' in the host, a port with no host, a port above 65535, a port that is not
  // numeric, credentials with no host, a scheme starting with a digit, and a scheme holding a
  // space.
  for (const char* invalid : {"orvantancepellit://a|b/", "orvantancepellit://:80/", "orvantancepellit://h:99999/",
                              "orvantancepellit://h:8a/", "orvantancepellit://u@/", "1abc://x", "a b://x"}) {
    SCOPED_TRACE(invalid);
    EXPECT_FALSE(fw::parse_url(invalid));
  }
}

TEST(DeepLinkSchemes, ReadsAListOrASingleText) {
  using nlohmann::json;
  // Schemes are lowercased on reading ("OP" becomes "op"). A single string is read as a list of
  // one. A configuration with no deep-link entry gives an empty list, not an error.
  EXPECT_EQ(fw::deep_link_schemes(json::parse(R"({"deep-link":{"desktop":{"schemes":["OP","b"]}}})")).value(),
            (std::vector<std::string>{"op", "b"}));
  EXPECT_EQ(fw::deep_link_schemes(json::parse(R"({"deep-link":{"desktop":{"schemes":"op"}}})")).value(),
            (std::vector<std::string>{"op"}));
  EXPECT_TRUE(fw::deep_link_schemes(json::object()).value().empty());
  // One non-string element makes the whole read fail; it is not skipped.
  EXPECT_FALSE(fw::deep_link_schemes(json::parse(R"({"deep-link":{"desktop":{"schemes":[1]}}})")));
  // A scheme lands in file contents and MIME types; no line breaks or ';'.
  EXPECT_FALSE(fw::deep_link_schemes(json::parse(R"({"deep-link":{"desktop":{"schemes":["a;b\n"]}}})")));
}

TEST(DesktopExec, QuotesEveryWordAndEscapesTheValue) {
  // Quoting first ('\' -> '\\'), then the value escape doubles each again.
  EXPECT_EQ(fw::xdg::exec_line({"/opt/a b/$x`\"\\%"}, "%u"), R"("/opt/a b/\\$x\\`\\"\\\\%%" %u)");
  // Every word is quoted even when it needs no quoting, and no field code is added unless one is
  // given.
  EXPECT_EQ(fw::xdg::exec_line({"/p", "--hidden"}), R"("/p" "--hidden")");
  // A leading space becomes \s and a newline becomes \n, the key-file escapes for a value.
  EXPECT_EQ(fw::xdg::escape_value(" a\nb"), R"(\sa\nb)");
}

// Gives each test its own temporary XDG home. The helpers name where registration is expected to
// write: the entry under data/applications, mimeapps.list under config, and the PNG in a hicolor
// folder named 4x2, matching the icon's size.
class XdgFolders : public ::testing::Test {
 protected:
  static std::string read(const std::filesystem::path& path) { return fw::testing::TempXdgHome::read(path); }
  static void write(const std::filesystem::path& path, const std::string& text) {
    fw::testing::TempXdgHome::write(path, text);
  }
  std::filesystem::path entry() const { return root_ / "data/applications/org.example.pellit.desktop"; }
  std::filesystem::path mimeapps() const { return root_ / "config/mimeapps.list"; }
  fw::xdg::SchemeHandler handler(std::string program) const {
    // Two schemes are registered, so the tests can see one MimeType entry and one default line per
    // scheme.
    return {"org.example.pellit", "Orvantance Pellit", std::move(program), {"orvantancepellit", "opx"}, icon()};
  }
  std::filesystem::path icon_file() const { return root_ / "data/icons/hicolor/4x2/apps/org.example.pellit.png"; }
  // 4 by 2 pixels, each of its own colour and opacity.
  static fw::Icon icon() {
    // 32 bytes: RGBA for each of the 8 pixels, row by row, so each row spans 16 bytes.
    static const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 128,
                                   1, 2, 3, 4, 250, 251, 252, 253, 0, 0, 0, 0, 40, 50, 60, 255};
    return fw::Icon{4, 2, rgba};
  }
  fw::testing::TempXdgHome home_;
  // Binds to the folder home_ owns. home_ is declared first, so it is constructed before this
  // reference is bound.
  const std::filesystem::path& root_ = home_.root();
};

TEST_F(XdgFolders, RegistersTheProgramAsDefaultHandler) {
  // The result converts to true on success. On failure its error() holds a message, which the
  // later tests search.
  ASSERT_TRUE(fw::xdg::register_scheme_handler(handler(kProgram)));
  // The entry must match byte for byte: Exec is the quoted program followed by %u, and MimeType
  // lists one x-scheme-handler type per scheme, each ending in ';'.
  EXPECT_EQ(read(entry()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Orvantance Pellit\n"
            "Icon=org.example.pellit\n"
            "Exec=\"" + kProgram + "\" %u\n"
            "MimeType=x-scheme-handler/orvantancepellit;x-scheme-handler/opx;\n"
            "Terminal=false\n");
  // mimeapps.list is parsed as a key file, so the check does not depend on line order or spacing.
  g_autoptr(GKeyFile) list = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(list, mimeapps().c_str(), G_KEY_FILE_NONE, nullptr));
  g_autofree char* handler = g_key_file_get_string(list, "Default Applications",
                                                   "x-scheme-handler/orvantancepellit", nullptr);
  EXPECT_STREQ(handler, "org.example.pellit.desktop");

  // The icon the entry names, in the user's icon theme folder, pixel for pixel.
  g_autoptr(GError) err = nullptr;
  g_autoptr(GdkPixbuf) png = gdk_pixbuf_new_from_file(icon_file().c_str(), &err);
  ASSERT_TRUE(png) << err->message;
  ASSERT_EQ(gdk_pixbuf_get_width(png), 4);
  ASSERT_EQ(gdk_pixbuf_get_height(png), 2);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png));
  const fw::Icon expected = icon();
  for (int y = 0; y < 2; ++y) {
    // Rows are located by the pixbuf's rowstride, which may be larger than 16 bytes because of
    // padding. Only the first 16 bytes of each row, four RGBA pixels, are compared.
    const guchar* row = gdk_pixbuf_get_pixels(png) + y * gdk_pixbuf_get_rowstride(png);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 16), std::vector<uint8_t>(&expected.rgba[y * 16], &expected.rgba[y * 16] + 16));
  }
}

TEST_F(XdgFolders, AnIconThatCannotBeInstalledLeavesTheEntryWithoutOne) {
  write(root_ / "data/icons", "");  // a file where the theme folders would go
  // Registration goes on without the icon. The result still reports failure and names the missing
  // icon, but the entry is written with no Icon line and the default handler is still set.
  auto result = fw::xdg::register_scheme_handler(handler(kProgram));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("registered without its icon"), std::string::npos) << result.error();
  EXPECT_EQ(read(entry()).find("Icon="), std::string::npos);
  EXPECT_NE(read(entry()).find("Exec="), std::string::npos);
  EXPECT_NE(read(mimeapps()).find("x-scheme-handler/orvantancepellit=org.example.pellit.desktop"), std::string::npos);
}

TEST_F(XdgFolders, KeepsTheRestOfMimeappsAndRepointsAMovedProgram) {
  // The file holds a comment, other groups, another default and an old default for this scheme.
  // Everything except that old value must survive.
  write(mimeapps(),
        "# mine\n"
        "[Added Associations]\n"
        "text/plain=editor.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "text/html=browser.desktop\n"
        "x-scheme-handler/orvantancepellit=stale.desktop\n"
        "\n"
        "[Removed Associations]\n"
        "image/png=viewer.desktop;\n");
  // The second registration, from a new path, must rewrite Exec to that path rather than keep the
  // first one.
  ASSERT_TRUE(fw::xdg::register_scheme_handler(handler("/old/place/op")));
  ASSERT_TRUE(fw::xdg::register_scheme_handler(handler("/new/place/op")));

  EXPECT_NE(read(entry()).find("Exec=\"/new/place/op\" %u\n"), std::string::npos);
  const std::string list = read(mimeapps());
  for (const char* kept : {"# mine\n", "[Added Associations]\ntext/plain=editor.desktop;\n",
                           "text/html=browser.desktop\n", "[Removed Associations]\nimage/png=viewer.desktop;\n",
                           "x-scheme-handler/orvantancepellit=org.example.pellit.desktop\n",
                           "x-scheme-handler/opx=org.example.pellit.desktop\n"})
    EXPECT_NE(list.find(kept), std::string::npos) << kept << "\nin:\n" << list;
  // The old handler is replaced, not kept beside the new one.
  EXPECT_EQ(list.find("stale.desktop"), std::string::npos);
}

TEST_F(XdgFolders, ReportsTheFirstErrorWithItsPath) {
  // A file where the data folder should be stops even a privileged user.
  write(root_ / "data", "");
  auto result = fw::xdg::register_scheme_handler(handler(kProgram));
  ASSERT_FALSE(result);
  // The error carries the system's message and the first path that failed. mimeapps.list is never
  // created, so registration stops before it sets any handler.
  EXPECT_NE(result.error().find("Not a directory"), std::string::npos) << result.error();
  EXPECT_NE(result.error().find((root_ / "data/applications").string()), std::string::npos) << result.error();
  EXPECT_FALSE(std::filesystem::exists(mimeapps()));
}

TEST_F(XdgFolders, RewritesALinkedMimeappsWhereItLivesAndKeepsItsMode) {
  // mimeapps.list is made a symlink to a file elsewhere, with owner read and write only.
  // Registration must write through the link into that file, leave the link in place, and keep the
  // target's mode.
  const auto kept = root_ / "dotfiles/mimeapps.list";
  write(kept, "[Default Applications]\ntext/html=browser.desktop\n");
  std::filesystem::permissions(kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_directories(mimeapps().parent_path());
  std::filesystem::create_symlink(kept, mimeapps());

  ASSERT_TRUE(fw::xdg::register_scheme_handler(handler(kProgram)));
  EXPECT_TRUE(std::filesystem::is_symlink(mimeapps()));
  EXPECT_NE(read(kept).find("x-scheme-handler/orvantancepellit=org.example.pellit.desktop"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(XdgFolders, LeavesAnUnreadableMimeappsAlone) {
  // Text that is not a key file makes registration fail, and the file is left byte for byte as it
  // was rather than replaced.
  write(mimeapps(), "not a key file\n");
  EXPECT_FALSE(fw::xdg::register_scheme_handler(handler(kProgram)));
  EXPECT_EQ(read(mimeapps()), "not a key file\n");
}

// An application handle without a display: enough for the components.
std::unique_ptr<fw::App> make_app(std::vector<std::string> args) {
  auto impl = std::make_unique<fw::App::Impl>();
  impl->context.identifier = "org.example.pellit";
  impl->context.product_name = "Orvantance Pellit";
  // The plugin JSON has the same shape deep_link_schemes reads, and args plays the part of the
  // launch command line.
  impl->context.plugins = nlohmann::json::parse(R"({"deep-link":{"desktop":{"schemes":["orvantancepellit"]}}})");
  impl->args = std::move(args);
  return std::make_unique<fw::App>(std::move(impl));
}

TEST(DeepLinkComponent, KeepsAndAnnouncesAcceptedLinksOnly) {
  auto app = make_app({kProgram, "orvantancepellit://join/first"});
  std::vector<std::string> heard;
  // The listener is added before initialize, so the link from the launch arguments is heard too;
  // heard collects each payload in order.
  app->listen(std::string(fw::DeepLink::kNewUrlEvent), [&](const std::string& p) { heard.push_back(p); });
  fw::DeepLink deep_link;
  ASSERT_TRUE(deep_link.initialize(*app));
  EXPECT_EQ(deep_link.schemes(), kSchemes);
  EXPECT_EQ(deep_link.current(), "orvantancepellit://join/first");

  // Two links, a file path and a bare program are each refused: handle_args returns false,
  // current() keeps the first link, and nothing more is announced.
  EXPECT_FALSE(deep_link.handle_args(*app, {kProgram, "orvantancepellit://join/a", "orvantancepellit://join/b"}));
  EXPECT_FALSE(deep_link.handle_args(*app, {kProgram, "/home/someone/file.txt"}));
  EXPECT_FALSE(deep_link.handle_args(*app, {kProgram}));
  EXPECT_EQ(deep_link.current(), "orvantancepellit://join/first");
  // An accepted link is normalised before it is stored and announced: the scheme is lowercased,
  // '"' becomes %22, and '\' stays.
  EXPECT_TRUE(deep_link.handle_args(*app, {kProgram, "ORVANTANCEPELLIT://join/x\\\"y"}));
  EXPECT_EQ(deep_link.current(), "orvantancepellit://join/x\\%22y");
  // Each payload is a JSON array holding the link, so the single '\' shows up as "\\" in the raw
  // text.
  EXPECT_EQ(heard, (std::vector<std::string>{R"(["orvantancepellit://join/first"])",
                                             R"(["orvantancepellit://join/x\\%22y"])"}));
}

TEST(Autostart, WritesItsEntryOnlyWhenEnabled) {
  // The temporary XDG home must exist before the component runs, so the autostart folder is
  // created inside it.
  fw::testing::TempXdgHome home;
  auto app = make_app({kProgram});
  // These arguments are placed after the program in the Exec line of the autostart entry.
  fw::Autostart autostart({"--minimized"});
  ASSERT_TRUE(autostart.initialize(*app));
  // Initialising writes nothing: the autostart folder does not exist until enable() is called.
  EXPECT_FALSE(autostart.is_enabled());
  EXPECT_FALSE(std::filesystem::exists(home.config() / "autostart"));

  ASSERT_TRUE(autostart.enable());
  EXPECT_TRUE(autostart.is_enabled());
  const std::string entry = home.read(home.config() / "autostart/org.example.pellit.desktop");
  // The expected Exec line is built from current_program(), not from kProgram in the arguments.
  auto program = fw::xdg::current_program();
  ASSERT_TRUE(program);
  EXPECT_NE(entry.find("\nExec=" + fw::xdg::exec_line({program.value(), "--minimized"}) + "\n"), std::string::npos)
      << entry;

  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(autostart.is_enabled());
  // A second disable() also succeeds, so removing an entry that is already gone is not an error.
  EXPECT_TRUE(autostart.disable());
}

}  // namespace
