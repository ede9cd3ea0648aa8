// The posting plug-in: the message cut in UTF-16 units, the compose sheet's pause and play, the outbox it sends
// to, and the alert shown where there is no sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "PluginRecorders.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ZRMainQueue.h"
#include "ZRPostDirect.h"
#include "ZRPostSink.h"
#include "ZRPostSupport.h"
#include "ZRPostText.h"

namespace {

using zrplugins::ZRPostSupport;
using Lines = std::vector<std::string>;

// Four UTF-8 bytes, so counting bytes and counting units give different answers in every case that
// uses it.
const std::string kEmoji = "\xF0\x9F\x8E\xAE";  // one character, two UTF-16 units

// The limits are 140 units without a picture and 119 with one. A pair that would straddle the
// limit is dropped whole: 139 x plus the emoji needs 141 units, so only the 139 x remain, while
// 138 x plus the emoji fits exactly at 140.
TEST(PostText, MessagesAreCutInUtf16UnitsWithoutSplittingACharacter) {
  struct Case {
    const char* name;
    std::optional<std::string> message;
    bool withPicture;
    std::optional<std::string> expected;
  } cases[] = {
      {"150 without a picture", std::string(150, 'x'), false, std::string(140, 'x')},
      {"150 with a picture", std::string(150, 'x'), true, std::string(119, 'x')},
      {"140 without", std::string(140, 'x'), false, std::string(140, 'x')},
      {"141 without", std::string(141, 'x'), false, std::string(140, 'x')},
      {"119 with", std::string(119, 'x'), true, std::string(119, 'x')},
      {"120 with", std::string(120, 'x'), true, std::string(119, 'x')},
      {"a pair across the limit", std::string(139, 'x') + kEmoji, false, std::string(139, 'x')},
      {"a pair just inside", std::string(138, 'x') + kEmoji, false, std::string(138, 'x') + kEmoji},
      {"a pair across the picture's limit", std::string(118, 'x') + kEmoji + "y", true, std::string(118, 'x')},
      // Two-byte characters are one unit each: 141 of them keep 140.
      {"accented", [] { std::string s; for (int i = 0; i < 141; ++i) s += "\xC3\xA9"; return s; }(), false,
       [] { std::string s; for (int i = 0; i < 140; ++i) s += "\xC3\xA9"; return s; }()},
      {"no message", std::nullopt, false, std::nullopt},
      {"no message, a picture", std::nullopt, true, std::nullopt},
  };
  // An absent message stays absent whether or not a picture comes with it; it never becomes an
  // empty string.
  for (const auto& c : cases) EXPECT_EQ(zrplugins::cutPostMessage(c.message, c.withPicture), c.expected) << c.name;
  // Traced: a is 1 unit, é is 1, the emoji is 2, and the stray 0xFF is 1, which makes 5.
  EXPECT_EQ(zrplugins::utf16Length("a\xC3\xA9" + kEmoji + "\xFF"), 5u);  // a stray byte counts one
}

// pic.json and pic.JSON are names whose copy could clash with the post's own .json file. Each
// round uses fresh folders, so the outbox must hold exactly two different files.
TEST(OutboxPostSink, ThePicturesCopyNeverTakesThePostsName) {
  for (const char* picture : {"pic.png", "pic.json", "pic.JSON"}) {
    zrtest::TempDir outbox, pictures;
    pictures.write(picture, "picture bytes");
    zrplugins::ZROutboxPostSink sink(outbox.str());
    ASSERT_TRUE(sink.deliver({"hello", pictures.str() + "/" + picture})) << picture;
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(outbox.path()))
      files[entry.path().filename().string()] = zrtest::readFile(entry.path());
    ASSERT_EQ(files.size(), 2u) << picture;
    // The post is the one ".json" file; the file its "picture" member names holds the picture.
    const auto post = std::find_if(files.begin(), files.end(), [](const auto& file) {
      // The suffix test is case-sensitive, so a copy ending in .JSON is not taken for the post. If
      // two files ended in .json, find_if would take the first in map (name) order.
      return file.first.size() > 5 && file.first.substr(file.first.size() - 5) == ".json";
    });
    ASSERT_NE(post, files.end()) << picture;
    const size_t at = post->second.find("\"picture\": \"");
    ASSERT_NE(at, std::string::npos) << post->second;
    // Adding 12 skips the 12 characters of "picture": " and the length runs to the next quote, so
    // named is the bare file name.
    const std::string named = post->second.substr(at + 12, post->second.find('"', at + 12) - at - 12);
    EXPECT_NE(named, post->first) << picture;
    // files[named] inserts an empty entry when the name is missing, so a wrong name fails here as
    // a content mismatch.
    EXPECT_EQ(files[named], "picture bytes") << picture;
  }
}

// Each test gets a shell whose only plug-in is ZRPostSupport, with the web site's address set as
// an Info.plist key, a 4×4 red picture in the bundle, and an empty outbox folder.
class PostSupportTest : public testing::Test {
 protected:
  void SetUp() override {
    m_shell = zrtest::launchWithPlugin<ZRPostSupport>(
        {.infoKeys = "<key>PostServiceWebsiteURL</key><string>https://post.example/</string>"});
    m_picture = zrtest::writePicture(m_shell->bundle(), "shot.png", 4, 4, {255, 0, 0, 255});
    // Reading the log here throws away the launch's lines, so later log() checks start from what
    // the test itself causes.
    m_shell->log();
  }

  ZRPostSupport& plugin() { return zrtest::pluginOf<ZRPostSupport>(*m_shell); }
  zroverlay::Overlay& overlay() { return m_shell->controller().overlay(); }
  // Makes each later request build an overlay compose sheet that delivers to `folder`. It has to
  // run before request() for that request to use the outbox.
  void useOutbox(const std::string& folder) {
    plugin().setSheetFactory([folder](zrshell::ZRGameViewController& controller) {
      return std::make_unique<zrplugins::ZROverlayComposeSheet>(controller.overlay(),
                                                                std::make_unique<zrplugins::ZROutboxPostSink>(folder));
    });
  }
  // `arguments` are Lua source that continues the StartSendTweet call: the message, a boolean, and
  // optionally a picture path.
  void request(const std::string& arguments) {
    m_shell->run("callbacks.callExternalFunction('StartSendTweet', " + arguments + ")");
  }
  // The files of the outbox, by name, with their contents.
  std::map<std::string, std::string> outbox() const {
    std::map<std::string, std::string> files;
    // The error code stops a missing outbox folder from throwing; the map just comes back empty.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_outbox.path(), ec))
      files[entry.path().filename().string()] = zrtest::readFile(entry.path());
    return files;
  }
  int pauseCount() { return m_shell->view().pauseCount(); }

  std::unique_ptr<zrtest::ShellHarness> m_shell;
  std::string m_picture;
  zrtest::TempDir m_outbox;
};

// Asking for 130 a's with a picture shows 119 on the sheet, and the game is paused exactly once,
// by behaviour rather than by the system.
TEST_F(PostSupportTest, SendPutsThePostInTheOutboxAndResumesTheGame) {
  useOutbox(m_outbox.str());
  request("'" + std::string(130, 'a') + "', true, '" + m_picture + "'");
  EXPECT_EQ(pauseCount(), 1);
  EXPECT_EQ(m_shell->log({"behaviorInitiatedPause", "systemInitiatedPause"}), Lines{"behaviorInitiatedPause"});
  ASSERT_EQ(overlay().screens().size(), 1u);
  auto* sheet = static_cast<zrplugins::ZROverlayComposeSheet*>(plugin().sheet());
  EXPECT_EQ(sheet->text(), std::string(119, 'a'));
  EXPECT_TRUE(sheet->hasPicture());
  // Typing " é!" and then deleting one character leaves " é" at the end, which the stored text
  // must end with.
  sheet->insertText(" \xC3\xA9!");
  sheet->deleteBackward();
  ASSERT_TRUE(overlay().pressControl("Send"));
  // Send resumes the game at once, but the sheet only leaves the screen list after the overlay
  // advances.
  EXPECT_EQ(pauseCount(), 0);
  overlay().advance(1.0);
  EXPECT_TRUE(overlay().screens().empty());
  const auto files = outbox();
  ASSERT_EQ(files.size(), 2u);
  // The sink picks the file names, so the stem comes from whichever file sorts first; the post and
  // the picture share that stem.
  const std::string stem = files.begin()->first.substr(0, files.begin()->first.find('.'));
  // The post is JSON indented by two spaces with a trailing newline, and it names the picture by
  // its copied name, stem.png.
  EXPECT_EQ(files.at(stem + ".json"),
            "{\n  \"text\": \"" + std::string(119, 'a') + " \xC3\xA9\",\n  \"picture\": \"" + stem + ".png\"\n}\n");
  EXPECT_EQ(files.at(stem + ".png"), zrtest::readFile(m_picture));
  EXPECT_EQ(m_shell->log({"raiseExternalEvent"}), Lines{});  // the scripts are not told
  // A second post takes the next free name.
  request("'again', false");
  ASSERT_TRUE(overlay().pressControl("Send"));
  EXPECT_EQ(outbox().size(), 3u);
  EXPECT_EQ(pauseCount(), 0);
}

TEST_F(PostSupportTest, CancelWritesNothingAndResumesTheGame) {
  useOutbox(m_outbox.str());
  request("'hello', false, '" + m_shell->bundle().str() + "/missing.png'");
  auto* sheet = static_cast<zrplugins::ZROverlayComposeSheet*>(plugin().sheet());
  EXPECT_FALSE(sheet->hasPicture());  // shown all the same, with no picture
  EXPECT_EQ(sheet->text(), "hello");
  request("'a second request', false");  // dropped while the sheet is up
  EXPECT_EQ(pauseCount(), 1);
  EXPECT_EQ(sheet->text(), "hello");
  ASSERT_TRUE(overlay().pressControl("Cancel"));
  EXPECT_FALSE(overlay().pressControl("Cancel"));  // the sheet takes no more taps while it leaves
  EXPECT_EQ(pauseCount(), 0);
  // Exactly one play line: the cancel resumes the game once, and the second tap adds nothing.
  EXPECT_EQ(m_shell->log({"play"}), Lines{"play"});
  EXPECT_TRUE(outbox().empty());
}

TEST_F(PostSupportTest, APostTheOutboxCannotKeepStaysOnTheSheet) {
  // The sink's folder is pointed at a path that is then written as an ordinary file, so delivery
  // fails. The sheet has to stay up, with the game still paused, and an alert is stacked over it.
  useOutbox(m_outbox.str() + "/file");
  m_outbox.write("file", "a file where the folder should be");
  request("'kept', false");
  ASSERT_TRUE(overlay().pressControl("Send"));
  EXPECT_EQ(pauseCount(), 1);
  ASSERT_EQ(overlay().screens().size(), 2u);  // the sheet and the alert over it
  // After OK, advancing lets the alert leave, so Cancel reaches the sheet underneath; only that
  // cancel resumes the game.
  ASSERT_TRUE(overlay().pressControl("OK"));
  overlay().advance(1.0);
  ASSERT_TRUE(overlay().pressControl("Cancel"));
  EXPECT_EQ(pauseCount(), 0);
}

// With no sheet factory, the plug-in asks about the web site in an alert instead. Yes opens the
// PostServiceWebsiteURL value through the recorder, No opens nothing, and both resume the game.
TEST_F(PostSupportTest, WithoutASheetThePlayerIsAskedAboutTheWebSite) {
  struct Case {
    const char* button;
    Lines opened;
  } cases[] = {{"Yes", {"https://post.example/"}}, {"No", {}}};
  plugin().setSheetFactory(nullptr);
  for (const auto& c : cases) {
    // A fresh recorder for each case, so `opened` holds only that case's address, and its
    // destructor clears the opener before the next case.
    zrtest::OpenerRecorder opener;
    request("'hello', false");
    EXPECT_EQ(pauseCount(), 1) << c.button;
    ASSERT_EQ(overlay().screens().size(), 1u) << c.button;
    auto* alert = dynamic_cast<zroverlay::Alert*>(overlay().screens()[0].get());
    ASSERT_TRUE(alert) << c.button;
    EXPECT_EQ(alert->title(), "Tweet Request");
    EXPECT_EQ(alert->buttons(), (Lines{"Yes", "No"}));
    ASSERT_TRUE(overlay().pressControl(c.button));
    overlay().advance(1.0);
    EXPECT_EQ(pauseCount(), 0) << c.button;
    EXPECT_EQ(opener.opened, c.opened) << c.button;
  }
}

// An http address is refused and an error is set. For https, the request URL is the address plus
// 1/statuses/update.json, the status is form-encoded, and the token goes in a Bearer header.
TEST(DirectPost, RequestsGoOnlyToASafeAddressAndAnswersBecomeMessages) {
  const zrplugins::ZRPostAccount account{"ann", "t0ken"};
  std::string error;
  EXPECT_FALSE(zrplugins::directPostRequest("http://post.example", account, "hi", std::nullopt, &error));
  EXPECT_FALSE(error.empty());
  auto plain = zrplugins::directPostRequest("https://post.example/", account, "a b&c=\xC3\xA9", std::nullopt, &error);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->url, "https://post.example/1/statuses/update.json");
  // Traced: the space becomes %20, & becomes %26, = becomes %3D, and é (bytes C3 A9) becomes
  // %C3%A9.
  EXPECT_EQ(plain->body, "status=a%20b%26c%3D%C3%A9");
  EXPECT_NE(std::find(plain->headers.begin(), plain->headers.end(), "Authorization: Bearer t0ken"), plain->headers.end());

  struct Case {
    zrplatform::UrlResponse response;
    std::optional<std::string> message;
  } cases[] = {
      {{true, 403, R"({"error": "Bad token"})"}, "Bad token"},
      {{true, 400, R"({"errors": []})"}, std::nullopt},
      {{true, 413, "<html>too big</html>"}, "Error code 413: Content is too large"},
      {{true, 500, ""}, "Error code 500: Unable to post your tweet at this time"},
      {{false, 0, ""}, std::nullopt},
  };
  // Traced: a JSON error member is shown as it is; JSON without one gives no message; a non-JSON
  // 413 gets its own text; a 500 with an empty body gets the generic text; and a response whose
  // first field is false gives no message.
  for (const auto& c : cases) EXPECT_EQ(zrplugins::postFailureMessage(c.response), c.message) << c.response.status;
}

// A loopback service that answers every post with `reply`.
class DirectPostTest : public PostSupportTest {
 protected:
  // Skips the base fixture's launch, because the shell cannot be made until start() has the
  // loopback server's address.
  void SetUp() override {}
  // PostServiceURL is set to the server's root URL, so direct posts reach the loopback server,
  // which answers every request with `reply`.
  void start(zrtest::LoopbackHttpServer::Reply reply) {
    m_server = std::make_unique<zrtest::LoopbackHttpServer>([reply](const auto&) { return reply; });
    m_shell = zrtest::launchWithPlugin<ZRPostSupport>(
        {.infoKeys = "<key>PostServiceURL</key><string>" + m_server->url("/") + "</string>"});
    m_picture = zrtest::writePicture(m_shell->bundle(), "shot.png", 4, 4, {255, 0, 0, 255});
  }
  // Waits for the alert that tells the player how the post went; its title and message.
  std::pair<std::string, std::string> answerAlert() {
    // The answer arrives through the main queue, so this drains it until some screen is up or the
    // 10.0 limit passes. The last screen is taken as the alert, and two empty strings come back if
    // it is not one.
    zrplatform::mainQueue().drainUntil([&] { return !overlay().screens().empty(); }, 10.0);
    auto screens = overlay().screens();
    auto* alert = screens.empty() ? nullptr : dynamic_cast<zroverlay::Alert*>(screens.back().get());
    return alert ? std::pair{alert->title(), alert->message()} : std::pair{std::string(), std::string()};
  }

  std::unique_ptr<zrtest::LoopbackHttpServer> m_server;
};

TEST_F(DirectPostTest, ThePickedAccountPostsAndThePlayerIsTold) {
  start({200, "{}"});
  // Two accounts are offered: pressing bob selects index 1, and Done posts with b-token.
  plugin().showAccountPicker("from the picker", m_picture, {{"ann", "a-token"}, {"bob", "b-token"}});
  EXPECT_EQ(pauseCount(), 1);
  ASSERT_TRUE(overlay().pressControl("bob"));
  EXPECT_EQ(plugin().accountSelector().selectedIndex(), 1);
  ASSERT_TRUE(overlay().pressControl("Done"));
  overlay().advance(1.0);
  EXPECT_EQ(answerAlert(), (std::pair<std::string, std::string>{"Tweet Posted", "Your Tweet was Posted!"}));
  // The game stays paused while the answer alert is up; only its Ok resumes it.
  EXPECT_EQ(pauseCount(), 1);
  ASSERT_EQ(m_server->requests().size(), 1u);
  const auto request = m_server->requests()[0];
  EXPECT_EQ(request.method, "POST");
  // With a picture, the path is update_with_media.json and the body is multipart, carrying a text
  // part for the status and the PNG's bytes.
  EXPECT_EQ(request.path, "/1/statuses/update_with_media.json");
  EXPECT_EQ(request.headers.at("authorization"), "Bearer b-token");
  EXPECT_NE(request.body.find("name=\"status\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nfrom the picker\r\n"),
            std::string::npos);
  // A PNG file starts with the byte 0x89 followed by "PNG", so this finds the picture's data in
  // the body.
  EXPECT_NE(request.body.find("\x89PNG"), std::string::npos);
  ASSERT_TRUE(overlay().pressControl("Ok"));
  overlay().advance(1.0);
  EXPECT_EQ(pauseCount(), 0);
}

TEST_F(DirectPostTest, ARefusedPostIsExplainedAndACancelledPickerResumes) {
  start({403, R"({"error": "This account cannot post."})"});
  plugin().showAccountPicker("hi", std::nullopt, {{"ann", "a-token"}});
  ASSERT_TRUE(overlay().pressControl("Cancel"));
  EXPECT_EQ(pauseCount(), 0);  // the picker paused the game, so its cancel resumes it
  EXPECT_TRUE(m_server->requests().empty());
  overlay().advance(1.0);
  // postDirectly skips the picker and pauses the game itself. With no picture it uses update.json,
  // and the error text from the 403 body becomes the alert's message.
  plugin().postDirectly({"ann", "a-token"}, "hi", std::nullopt);
  EXPECT_EQ(pauseCount(), 1);
  EXPECT_EQ(answerAlert(), (std::pair<std::string, std::string>{"Cannot Post Tweet", "This account cannot post."}));
  EXPECT_EQ(m_server->requests().at(0).path, "/1/statuses/update.json");
  ASSERT_TRUE(overlay().pressControl("Ok"));
  overlay().advance(1.0);
  EXPECT_EQ(pauseCount(), 0);
}

TEST_F(DirectPostTest, AServiceAddressThatCannotBeUsedGetsTheFailureAlertsOwnMessage) {
  // Replaces the shell directly, with no server started; the http address is refused before any
  // request is sent.
  m_shell = zrtest::launchWithPlugin<ZRPostSupport>(
      {.infoKeys = "<key>PostServiceURL</key><string>http://post.example/</string>"});
  plugin().postDirectly({"ann", "a-token"}, "hi", std::nullopt);
  // Even though no request went out, the player still gets the failure alert with the generic
  // message, and its Ok resumes the game.
  EXPECT_EQ(answerAlert(),
            (std::pair<std::string, std::string>{"Cannot Post Tweet", "Unable to post your tweet at this time."}));
  ASSERT_TRUE(overlay().pressControl("Ok"));
  overlay().advance(1.0);
  EXPECT_EQ(pauseCount(), 0);
}

}  // namespace
