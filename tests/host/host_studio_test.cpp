// The studio's request handlers, through a real server on a free loopback port: the
// token and the Host header on every request, on 127.0.0.1 and ::1, the settings a
// request may carry, a change that supersedes a computation still running, and the
// reduced preview of a picture larger than the preview's side.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "host/host_fixtures.h"
#include "studio/studio_server.h"

namespace {

using host_test::TestPicture;

// Each test gets its own session, temporary folder and picture from SetUp, then calls Start
// itself, so a test can skip, replace the picture or install a hook before a server exists.
// Members are destroyed in reverse order of declaration, so the server goes before the folder and
// the session it was built with.
class StudioTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Open(LibraryHandle::BesideExecutable(), &error_)) << error_;
    // The ramp wraps at 256: row 0 climbs to 235 at x = 47, while the last pixel (47, 39) is 235 +
    // 117 = 352, stored as 96.
    const TestPicture picture = TestPicture::Grey(48, 40, [](int x, int y) { return uint8_t((x * 5 + y * 3) & 255); });
    host_test::WriteBmp24(folder_.Path("photo.bmp"), picture);
  }
  void TearDown() override {
    // server_ is still null when the test skipped or SetUp failed before Start, and then there is
    // no thread to join.
    if (!server_) return;
    // Stop has to come before the join, which waits for Serve to return. A std::thread destroyed
    // while still joinable would end the whole test program.
    server_->Stop();
    serving_.join();
  }

  // The hook is handed to the server in its configuration and receives a computation's generation
  // number, which lets a test hold one computation still. A smaller longestPreviewSide makes even
  // a small test picture go through the reduction.
  void Start(std::function<void(uint64_t)> beforeCompute = nullptr,
             int64_t longestPreviewSide = cli::kLongestPreviewSide) {
    cli::StudioConfig config{folder_.Path("photo.bmp"), folder_.Path("result.bmp"), "t0ken", std::move(beforeCompute),
                             longestPreviewSide};
    server_ = std::make_unique<cli::StudioServer>(session_, config);
    // Port 0 asks the system for a free port, so Client can only learn the number from port()
    // after this call. Binding before the thread starts means the port is settled when Start
    // returns.
    ASSERT_TRUE(server_->Bind(0, &error_)) << error_;
    serving_ = std::thread([this] { server_->Serve(); });
  }

  // Each call makes a fresh client, so requests sent from several threads at once share no
  // connection. The 60 second read timeout leaves room for an answer that is deliberately held
  // back.
  httplib::Client Client(const char* address = "127.0.0.1") {
    httplib::Client client(address, server_->port());
    client.set_read_timeout(60, 0);
    return client;
  }

  httplib::Result Compute(const std::string& body, const std::string& token = "t0ken") {
    return Client().Post("/api/compute", {{"X-Vexlar-Token", token}}, body, "application/json");
  }

  // The bytes come as four per pixel, with green at offset 1. A request that got no answer records
  // a failure and yields an empty vector instead of dereferencing a null result.
  std::vector<uint8_t> Pixels(const char* path) {
    const httplib::Result answer = Client().Get(path, {{"X-Vexlar-Token", "t0ken"}});
    EXPECT_TRUE(answer && answer->status == 200) << path;
    return answer ? std::vector<uint8_t>(answer->body.begin(), answer->body.end()) : std::vector<uint8_t>();
  }

  cli::LibrarySession session_;
  TempFolder folder_;
  std::string error_;
  std::unique_ptr<cli::StudioServer> server_;
  std::thread serving_;
};

// The 11 cases run on three paths each, a page, a script and an API call, so a check missing from
// one kind of route shows up.
TEST_F(StudioTest, EveryRequestNeedsTheTokenAndALoopbackHost) {
  Start();
  struct Case {
    const char* what;
    const char* host;  // null: the client's own, 127.0.0.1:PORT
    const char* token;
    int status;
  } cases[] = {
      {"no token", nullptr, nullptr, 403},
      {"a wrong token", nullptr, "t0kem", 403},
      {"a prefix of the token", nullptr, "t0k", 403},
      {"another site's name (rebinding)", "vexlar.example:PORT", "t0ken", 403},
      {"a name that starts as loopback", "127.0.0.1.example", "t0ken", 403},
      {"the loopback address on another port", "127.0.0.1:1", "t0ken", 403},
      {"localhost", "localhost:PORT", "t0ken", 200},
      {"the IPv6 loopback", "[::1]:PORT", "t0ken", 200},
      {"the IPv6 loopback on another port", "[::1]:1", "t0ken", 403},
      {"an IPv6 address that is not loopback", "[::2]:PORT", "t0ken", 403},
      {"the client's own", nullptr, "t0ken", 200},
  };
  for (const Case& c : cases) {
    for (const char* path : {"/", "/studio.js", "/api/state"}) {
      httplib::Headers headers;
      if (c.token != nullptr) headers.emplace("X-Vexlar-Token", c.token);
      if (c.host != nullptr) {
        std::string host = c.host;
        const size_t port = host.find("PORT");
        if (port != std::string::npos) host.replace(port, 4, std::to_string(server_->port()));
        headers.emplace("Host", host);
      }
      const httplib::Result answer = Client().Get(path, headers);
      ASSERT_TRUE(answer) << c.what;
      EXPECT_EQ(answer->status, c.status) << c.what << " " << path;
    }
  }
  // The token also comes as the address's query, and as the cookie the page sets.
  const httplib::Result page = Client().Get("/?token=t0ken");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const std::string cookie = page->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  // A browser sends back only the name=value pair, so everything from the first semicolon,
  // attributes such as SameSite included, is cut off. No token header goes along: the cookie alone
  // must open the file.
  const httplib::Result script = Client().Get("/studio.css", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
}

TEST_F(StudioTest, ListensOnTheIpv6LoopbackToWithTheSameChecks) {
  // Skipping comes before Start, so TearDown finds no server and returns at once.
  if (!std::ifstream("/proc/net/if_inet6").good()) GTEST_SKIP() << "no IPv6 on this machine";
  Start();
  ASSERT_TRUE(server_->onIpv6());
  const std::string host = "[::1]:" + std::to_string(server_->port());
  const httplib::Result page = Client("::1").Get("/api/state", {{"Host", host}, {"X-Vexlar-Token", "t0ken"}});
  ASSERT_TRUE(page) << "nothing answers on [::1]";
  EXPECT_EQ(page->status, 200);
  const httplib::Result refused = Client("::1").Get("/api/state", {{"Host", host}, {"X-Vexlar-Token", "t0k"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

TEST_F(StudioTest, RefusesSettingsThatRunWouldNotTakeOrThatReachOtherFiles) {
  Start();
  // Spaces after a JSON value are legal, so the last case is well-formed and only its length, 17
  // bytes over the limit, can earn the 413.
  const std::string big(cli::kLargestRequestBody + 1, ' ');
  struct Case {
    std::string body;
    int status;
  } cases[] = {
      {"not json", 400},
      {R"({"settings": "--pass 0:0.1"})", 400},
      {R"({"settings": [1]})", 400},
      {R"({"settings": ["--spectrum", "elsewhere.bmp"]})", 400},
      {R"({"settings": ["-o", "elsewhere.bmp"]})", 400},
      {R"({"settings": ["elsewhere.bmp"]})", 400},
      {R"({"settings": ["--report=elsewhere.jsonl"]})", 400},
      {R"({"settings": ["--notch", "abc"]})", 400},
      {R"({"settings": ["--pass", "0:0.1", "--stop", "0.2:0.3"]})", 400},
      {R"({"settings": ["--layers", "5"]})", 400},
      {R"({"settings": ["--pass"]})", 400},
      {R"({"settings": ["--notch=-0.1,0.05:0.02", "--shape", "gaussian"]})", 200},
      {"{\"settings\": []}" + big, 413},
  };
  for (const Case& c : cases) {
    const httplib::Result answer = Compute(c.body);
    ASSERT_TRUE(answer) << c.body.substr(0, 60);
    EXPECT_EQ(answer->status, c.status) << c.body.substr(0, 60) << ": " << answer->body.substr(0, 200);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("elsewhere.bmp")));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("result.bmp"))) << "only Save writes the result";
}

TEST_F(StudioTest, ComputeAnswersTheCommandLineAndSaveWritesOnlyTheResult) {
  Start();
  const httplib::Result answer = Compute(R"({"settings": ["--pass", "0:0.2", "--shape", "butterworth:3"]})");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  // The closing quote in the searched text makes the settings the end of the reported command
  // line, so an extra option after them would fail the test.
  EXPECT_NE(answer->body.find("--pass 0:0.2 --shape butterworth:3\""), std::string::npos) << answer->body;
  const httplib::Result pixels = Client().Get("/api/result", {{"X-Vexlar-Token", "t0ken"}});
  ASSERT_TRUE(pixels);
  // 48 x 40 pixels of four bytes are 7680 bytes: the picture is within the default preview side
  // and comes back unreduced.
  EXPECT_EQ(pixels->body.size(), 48u * 40u * 4u);
  const httplib::Result saved = Client().Post("/api/save", {{"X-Vexlar-Token", "t0ken"}},
                                              R"({"settings": ["--pass", "0:0.2"]})", "application/json");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200) << saved->body;
  TestPicture result;
  EXPECT_TRUE(host_test::ReadBmp24(folder_.Path("result.bmp"), &result));
  EXPECT_EQ(result.width, 48);
  size_t files = 0;
  // Each bool adds 0 or 1, so this counts regular files only.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path(""))) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u) << "the picture and the result, no partial file left";
}

TEST_F(StudioTest, AChangeWhileComputingSupersedesIt) {
  std::mutex lock;
  std::condition_variable changed;
  bool release = false;
  // Only generation 1 is held here; later ones pass straight through. The predicate covers both a
  // spurious wake-up and a release that came before the wait.
  Start([&](uint64_t generation) {
    if (generation != 1) return;
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return release; });
  });
  // The async policy is needed: a deferred task would not run until get(), and the loop below
  // would spin for ever. Waiting for latest() before sending the next request fixes the order, so
  // generations 1, 2 and 3 are the requests for 0.1, 0.2 and 0.3.
  auto first = std::async(std::launch::async, [&] { return Compute(R"({"settings": ["--pass", "0:0.1"]})"); });
  while (server_->latest() < 1) std::this_thread::yield();
  auto second = std::async(std::launch::async, [&] { return Compute(R"({"settings": ["--pass", "0:0.2"]})"); });
  while (server_->latest() < 2) std::this_thread::yield();
  auto third = std::async(std::launch::async, [&] { return Compute(R"({"settings": ["--pass", "0:0.3"]})"); });
  while (server_->latest() < 3) std::this_thread::yield();
  {
    // Setting the flag under the lock keeps the change from falling between the waiter's check and
    // its sleep, where the notification would be lost.
    std::lock_guard<std::mutex> held(lock);
    release = true;
  }
  changed.notify_all();
  const httplib::Result a = first.get(), b = second.get(), c = third.get();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->status, 409) << "the running computation's result is dropped";
  EXPECT_EQ(b->status, 409) << "a change that waited behind a later one is skipped";
  ASSERT_EQ(c->status, 200) << c->body;
  EXPECT_NE(c->body.find("0:0.3"), std::string::npos);
}

// A picture longer than the preview's side is computed on a copy reduced twice, in the
// copy's frequency units: the notch of the full picture's wave takes the wave from the
// preview, and a smooth low-pass of the preview is the full result reduced alike.
TEST_F(StudioTest, ALargerPictureIsPreviewedReducedInItsUnitsAndSavedWhole) {
  // With a preview side of 48 the longest side, 96, gives a reduction of 2 and a copy of 48 x 40.
  constexpr int kW = 96, kH = 80;
  const auto wave = [](double x, double y) {
    return 40.0 * std::cos(2.0 * 3.14159265358979 * (0.125 * x + 0.0625 * y));
  };
  // The values stay between 60 and about 211, so nothing is clipped and the wave keeps its shape
  // in 8 bits.
  const TestPicture picture = TestPicture::Grey(
      kW, kH, [&](int x, int y) { return static_cast<uint8_t>(std::lround(100.0 + 0.5 * x + 0.3 * y + wave(x, y))); });
  host_test::WriteBmp24(folder_.Path("photo.bmp"), picture);
  Start(nullptr, 48);
  // The wave's share in the preview's green channel, by projection on the wave at the
  // centres of the copy's squares.
  const auto share = [&](const std::vector<uint8_t>& pixels) {
    double mean = 0.0, sum = 0.0, norm = 0.0;
    for (size_t i = 0; i < pixels.size() / 4; ++i) mean += pixels[4 * i + 1];
    mean /= static_cast<double>(pixels.size() / 4);
    for (int y = 0; y < kH / 2; ++y)
      for (int x = 0; x < kW / 2; ++x) {
        // Pixel x of the copy covers columns 2x and 2x + 1, whose centre is 2x + 0.5: for x = 3,
        // columns 6 and 7 meet at 6.5.
        const double w = wave(2 * x + 0.5, 2 * y + 0.5);
        sum += (pixels[4 * static_cast<size_t>(x + kW / 2 * y) + 1] - mean) * w;
        norm += w * w;
      }
    return sum / norm;
  };
  // These are cycles per pixel of the full picture. On the copy the same wave lies at 0.25, 0.125,
  // so a notch applied there with unconverted numbers would miss it and leave the share high.
  const httplib::Result notched = Compute(R"({"settings": ["--notch", "0.125,0.0625:0.03"]})");
  ASSERT_TRUE(notched);
  ASSERT_EQ(notched->status, 200) << notched->body;
  EXPECT_NE(notched->body.find(R"("reduction":2)"), std::string::npos) << notched->body;
  EXPECT_NE(notched->body.find(R"("width":48)"), std::string::npos) << notched->body;
  EXPECT_NE(notched->body.find("Save writes the full size"), std::string::npos) << notched->body;
  EXPECT_GT(share(Pixels("/api/original")), 0.75) << "the reduced copy holds the wave";
  EXPECT_LT(std::fabs(share(Pixels("/api/result"))), 0.15) << "the notch is where the wave is on the copy";

  // One body serves both the preview and the save, so the two results differ only in the size they
  // were computed at.
  const char* const lowPass = R"({"settings": ["--pass", "0:0.1", "--shape", "gaussian"]})";
  const httplib::Result smooth = Compute(lowPass);
  ASSERT_TRUE(smooth && smooth->status == 200);
  const std::vector<uint8_t> preview = Pixels("/api/result");
  const httplib::Result saved = Client().Post("/api/save", {{"X-Vexlar-Token", "t0ken"}}, lowPass, "application/json");
  ASSERT_TRUE(saved && saved->status == 200);
  TestPicture whole;
  ASSERT_TRUE(host_test::ReadBmp24(folder_.Path("result.bmp"), &whole));
  ASSERT_EQ(whole.width, kW);
  ASSERT_EQ(whole.height, kH);
  double squares = 0.0;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      // Channel 1 of the saved picture is set against byte 1 of the preview pixel, both green.
      // Preview pixel (0, 0) is compared with the mean of the saved pixels (0, 0), (1, 0), (0, 1)
      // and (1, 1).
      const double reduced = (whole.At(1, 2 * x, 2 * y) + whole.At(1, 2 * x + 1, 2 * y) +
                              whole.At(1, 2 * x, 2 * y + 1) + whole.At(1, 2 * x + 1, 2 * y + 1)) /
                             4.0;
      squares += std::pow(preview[4 * static_cast<size_t>(x + kW / 2 * y) + 1] - reduced, 2);
    }
  // This is the root mean square over the copy's 1920 pixels, in grey levels. The allowance is
  // needed because both pictures were rounded to 8 bits, one before the averaging and one after
  // the reduction.
  EXPECT_LT(std::sqrt(squares / (kW / 2 * kH / 2)), 1.5) << "the preview's low-pass is not the saved one's";
}

}  // namespace
