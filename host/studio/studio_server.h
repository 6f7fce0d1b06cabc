// `vexlar studio`: a small HTTP server on the loopback address that shows a picture, its
// spectrum and the result of the chain `vexlar run` uses, recomputed on every change of
// the page's settings. Every request must carry the server's random token and name a
// loopback host; the server reads only its picture and writes only the result the user
// saves.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/raster.h"
#include "library/library_session.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/memory_budget.h"
#include "studio/preview_picture.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace cli {

struct StudioConfig {
  std::string picture;  // as named on the command line
  std::string result;   // where Save writes
  std::string token;    // empty: a fresh random one
  // Called before each computation, with its number; tests hold a computation here.
  std::function<void(uint64_t)> beforeCompute;
  // A picture with a longer side is previewed on a reduced copy.
  int64_t longestPreviewSide = kLongestPreviewSide;
};

// The largest body a request may carry, and the most words of settings it may hold.
constexpr size_t kLargestRequestBody = 64 * 1024;
constexpr size_t kMostSettingWords = 256;

// A computed result and spectrum as the page draws them: RGBA, 8 bits a channel.
struct StudioPictures {
  uint64_t generation = 0;
  int64_t width = 0, height = 0;
  std::vector<uint8_t> result;
  int64_t spectrumWidth = 0, spectrumHeight = 0;
  bool centred = true;  // zero frequency in the centre (fft, fht), else at the top left
  int16_t kind = 0;
  uint64_t spectrumNumber = 0;                           // a new one for every new spectrum
  std::shared_ptr<const std::vector<uint8_t>> spectrum;  // shared by the results of one spectrum
};

class StudioServer {
 public:
  StudioServer(const LibrarySession& session, StudioConfig config);
  ~StudioServer();
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;

  // Binds to ::1 and 127.0.0.1 on `port` (0: any port free on both); false with the
  // reason. Without IPv6 on the loopback, or with ::1's `port` taken, 127.0.0.1 alone.
  bool Bind(int port, std::string* error);
  bool onIpv6() const { return onIpv6_; }
  int port() const { return port_; }
  const std::string& token() const { return config_.token; }
  // The number of the last computation asked for.
  uint64_t latest() const { return latest_; }
  std::string Address() const;
  // Serves until Stop() or the page's Quit.
  void Serve();
  void Stop();

  // The settings words of a request, checked: only the options of `vexlar run` that a
  // picture takes, each word bounded; false with a message for the page.
  static bool CheckSettingWords(const std::vector<std::string>& words, std::string* error);
  // The `vexlar run` command line that gives the result of `words`, quoted for a shell.
  std::string CommandLine(const std::vector<std::string>& words) const;

 private:
  std::string CookieName() const;
  bool Allowed(const httplib::Request& request, httplib::Response& response) const;
  bool LoadSource(std::string* error);
  std::string PreviewNote() const;
  void Compute(const httplib::Request& request, httplib::Response& response);
  void Save(const httplib::Request& request, httplib::Response& response);
  void Routes(httplib::Server& server);
  void FindPicturePeaks();

  const LibrarySession& session_;
  StudioConfig config_;
  std::unique_ptr<httplib::Server> server_;   // on 127.0.0.1
  std::unique_ptr<httplib::Server> server6_;  // on ::1
  bool onIpv6_ = false;
  std::thread serving6_;
  std::atomic<bool> served6_{false};  // its listening ended (or never began)
  int port_ = 0;
  // The picture's peaks, found once in the background (the search of a large picture
  // takes longer than a computation): fx, fy and the radius of the notch for each.
  std::mutex peaking_;
  bool peaksFound_ = false;
  std::vector<std::array<double, 3>> peaks_;
  std::thread peakSearch_;
  std::atomic<uint64_t> latest_{0};
  MemoryBudget budget_;   // the machine's memory, shared by the computations and the search
  std::mutex computing_;  // one computation at a time; guards what follows to shown_
  // The picture as the computations take it, read once: the whole picture, or the copy
  // reduced `reduction` times of one larger than the preview's side.
  bool sourceRead_ = false;
  Raster source_;
  int reduction_ = 1;
  int64_t fullWidth_ = 0, fullHeight_ = 0;
  ForwardCache forwardCache_;  // the source's forward transform, while only the filter changes
  StudioPictures spectrum_;    // the spectrum of the cached forward transform, as drawn
  std::mutex pictures_;        // guards shown_ and original_
  StudioPictures shown_;
  std::vector<uint8_t> original_;  // the source, as drawn
};

// The command: prints the address, opens it in a browser unless told not to, serves until
// Ctrl-C, a closed terminal or Quit.
int RunStudio(const LibrarySession& session, const std::string& picture, const std::string& result, int port,
              bool open);

}  // namespace cli
