/*
 * Serves a local web page that tries filter settings on one picture and saves the result. Every
 * request passes Allowed() before its route. Compute filters the preview copy in source_ and
 * publishes the outcome in shown_, which the GET routes read under pictures_; Save runs the whole
 * pipeline on the picture's file. computing_ admits one Compute or Save at a time, latest_ lets a
 * newer Compute stop an older one, and peaking_ guards the peaks that a thread of their own finds.
 * Bind() has to succeed before Serve(), which blocks until Stop().
 */
#include "studio/studio_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>
#include <spawn.h>

#include "cli/commands.h"
#include "cli/option_table.h"
#include "cli/peaks_command.h"
#include "cli/options.h"
#include "files/output_collisions.h"
#include "formats/picture_formats.h"
#include "library/record_kinds.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/picture_pipeline.h"
#include "spectrum/magnitude_picture.h"
#include "studio/studio_assets.h"

// The environment passed on to the browser's process; POSIX leaves this declaration to the
// program.
extern char** environ;

namespace cli {
namespace {

using Json = nlohmann::json;

// The options of `vexlar run` that shape a picture's result. Options that name other
// files, or run batches, are not the page's to give.
const char* const kSettingOptions[] = {"--transform",   "-t",        "--layers",    "--pass",     "--stop",
                                       "--structures",  "--sigma",   "--high",      "--band",     "--shape",
                                       "--units",       "--stripes", "--notch",     "--despike",  "--pad",
                                       "--output-type", "--offset",  "--autoscale", "--png-level"};
constexpr size_t kLongestWord = 200;

// Compares whole names, so a shortened spelling of an option is refused.
bool IsSettingOption(const std::string& name) {
  return std::find_if(std::begin(kSettingOptions), std::end(kSettingOptions),
                      [&](const char* option) { return name == option; }) != std::end(kSettingOptions);
}

// Eight random words of 32 bits, each written as 8 hex digits, make 64 characters. Hex digits can
// stand in a URL and in a cookie without escaping.
std::string RandomToken() {
  std::random_device device;
  std::string token;
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const uint32_t word = device();
    for (int nibble = 0; nibble < 8; ++nibble) token += kDigits[(word >> (4 * nibble)) & 15];
  }
  return token;
}

// Compares without stopping at the first difference, so the time says nothing of the token.
bool SameToken(const std::string& given, const std::string& token) {
  // The loop indexes both strings by the token's length, so the lengths have to agree first.
  if (given.size() != token.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ token[i]);
  return difference == 0;
}

// Quotes a word for the command line that the page shows. An empty word becomes '' since it would
// vanish otherwise, and a character outside the plain set, a space or ~ for instance, puts the
// whole word in quotes.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_./:,=+-%@") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and opens
  // them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Only fills in the response; the caller has to return afterwards, or a later set_content would
// replace the message.
void Refuse(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(Json{{"error", message}}.dump(), "application/json");
}

uint8_t ToByte(float value) {
  // Written as a negation so that NaN becomes 0 too; casting NaN or a value out of range to a byte
  // is undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value + 0.5f);
}

// A picture's float planes as the page draws them, RGBA: each type's full scale to 255.
// The studio's pictures are always in float planes (its source is read into them).
std::vector<uint8_t> DrawnPixels(const Raster& raster) {
  // One page's worth of pixels: of a stack, the first page is drawn.
  const size_t count = static_cast<size_t>(raster.width * raster.height);
  // The fill of 255 is also the alpha byte, which the loop over three channels leaves alone, so
  // the picture is opaque.
  std::vector<uint8_t> pixels(count * 4, 255);
  // 65535 / 257 = 255 for 16-bit samples; a float sample of 1.0 becomes 255, and bytes stay as
  // they are.
  const float scale = raster.type == SampleType::U16 ? 1.0f / 257.0f : raster.type == SampleType::F32 ? 255.0f : 1.0f;
  for (int channel = 0; channel < 3; ++channel) {
    const int plane = raster.colour ? 2 - channel : 0;  // planes run blue, green, red
    uint8_t* out = pixels.data() + channel;
    const float* samples = raster.planes[static_cast<size_t>(plane)].data();
    for (size_t i = 0; i < count; ++i) out[4 * i] = ToByte(samples[i] * scale);
  }
  return pixels;
}

// The forward transform's log magnitudes on their own range: layers 1, 2, 3 as blue,
// green and red, a single layer as grey.
void SpectrumPixels(const FrequencyRecord& record, StudioPictures* pictures) {
  LogMagnitudes magnitudes;
  std::string ignored;
  if (!MakeLogMagnitudes(record, &magnitudes, &ignored)) return;
  const DisplayRange range = SpectrumRange(magnitudes, 100.0);
  pictures->spectrumWidth = record.sizes[0];
  pictures->spectrumHeight = record.sizes[1];
  pictures->kind = record.transformKind;
  pictures->centred = record.transformKind == kRecordFft || record.transformKind == kRecordFht;
  const size_t count = static_cast<size_t>(record.sizes[0]) * static_cast<size_t>(record.sizes[1]);
  // A new buffer for each spectrum, never the old one rewritten: shown_ may still share the old
  // one, and /api/spectrum may be reading it while this runs.
  auto pixels = std::make_shared<std::vector<uint8_t>>(count * 4, 255);
  // A flat spectrum has an empty range; a span of 1 keeps the division below defined.
  const float span = range.empty() ? 1.0f : range.high - range.low;
  for (int channel = 0; channel < 3; ++channel) {
    const int layer = 2 - channel;
    // Stops at the first plane whose layer number is at least the wanted one, or at the last
    // plane. Red, channel 0, asks for layer 2.
    size_t plane = 0;
    while (plane + 1 < magnitudes.planes.size() && magnitudes.layers[plane] < layer) ++plane;
    // With fewer than three layers all channels draw plane 0, which gives grey.
    if (magnitudes.layers.size() < 3) plane = 0;
    const float* values = magnitudes.planes[plane].data();
    uint8_t* out = pixels->data() + channel;
    for (size_t i = 0; i < count; ++i) out[4 * i] = ToByte(255.0f * (values[i] - range.low) / span);
  }
  pictures->spectrum = std::move(pixels);
}

bool ReadWords(const httplib::Request& request, std::vector<std::string>* words, std::string* error) {
  // The false makes malformed JSON come back as a discarded value instead of an exception.
  // contains() has to precede the [] below, because [] on a const object requires the key to
  // exist.
  const Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("settings") || !body["settings"].is_array()) {
    *error = "the request needs a JSON body {\"settings\": [words]}";
    return false;
  }
  for (const Json& word : body["settings"]) {
    if (!word.is_string()) {
      *error = "every setting is a word of text";
      return false;
    }
    words->push_back(word.get<std::string>());
  }
  return true;
}

Json PeaksJson(const std::vector<std::array<double, 3>>& peaks) {
  // Made an array explicitly, so that no peaks read as [] and not as null.
  Json list = Json::array();
  for (const std::array<double, 3>& peak : peaks) list.push_back({{"fx", peak[0]}, {"fy", peak[1]}, {"r", peak[2]}});
  return list;
}

// The value of `name` in a Cookie header, or empty.
std::string CookieValue(const std::string& header, const std::string& name) {
  size_t at = 0;
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    // find() gives npos for the last pair, which min() turns into the header's end.
    const size_t end = std::min(header.find(';', at), header.size());
    const std::string pair = header.substr(at, end - at);
    // The = is part of the comparison, so that vexlar_studio_80 does not match a cookie named
    // vexlar_studio_8080.
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    at = end;
  }
  return "";
}

// Sizes a picture from its header against the memory its reading and `work` need, before
// any pixel is decoded.
GeometryCheck Sized(MemoryReservation* reservation, const PictureWork& work) {
  // Holds the reservation by pointer, so the reservation must outlive the reading that calls this
  // check; `work` is copied.
  return [reservation, work](const PictureGeometry& geometry, std::string* why) {
    return reservation->Take(EstimatePicturePeak(geometry, work), why);
  };
}

}  // namespace

// Browsers do not keep cookies apart by port, so the port is in the name: two studios running at
// once would otherwise overwrite each other's token.
std::string StudioServer::CookieName() const { return "vexlar_studio_" + std::to_string(port_); }

StudioServer::StudioServer(const LibrarySession& session, StudioConfig config)
    : session_(session),
      config_(std::move(config)),
      server_(new httplib::Server),
      server6_(new httplib::Server),
      budget_(DefaultMemoryLimit()) {
  if (config_.token.empty()) config_.token = RandomToken();
  // Both servers get the same handlers on the same members, so the page works alike through either
  // loopback address.
  Routes(*server_);
  Routes(*server6_);
}

// Destroying a thread that is still joinable ends the program, hence the joins. Nothing interrupts
// the peak search, so this may wait for it to finish. The IPv6 thread ends once its server stops,
// so Stop() has to come before destruction when Serve() has run.
StudioServer::~StudioServer() {
  if (peakSearch_.joinable()) peakSearch_.join();
  if (serving6_.joinable()) serving6_.join();
}

bool StudioServer::Bind(int port, std::string* error) {
  // ::1 first, where a free port is also free on 127.0.0.1 but for a rare clash.
  const int port6 = port == 0 ? server6_->bind_to_any_port("::1") : (server6_->bind_to_port("::1", port) ? port : -1);
  onIpv6_ = port6 > 0;
  const int wanted = onIpv6_ ? port6 : port;
  port_ =
      wanted == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", wanted) ? wanted : -1);
  if (port_ > 0) return true;
  *error = "cannot listen on 127.0.0.1" + (wanted == 0 ? std::string() : " port " + std::to_string(wanted));
  return false;
}

// Opening this address hands over the token for the first time: Allowed() finds it in the query,
// and the answer to "/" sets the cookie that later requests can carry.
std::string StudioServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + config_.token;
}

void StudioServer::Serve() {
  // The search runs beside the server, so that the page need not wait for it. Assigning to a
  // thread that is still joinable would end the program, which the test prevents on a second call.
  if (!peakSearch_.joinable()) {
    peakSearch_ = std::thread([this] {
      // Called without the lock: it takes peaking_ itself, and a std::mutex must not be locked
      // twice by one thread.
      FindPicturePeaks();
      std::lock_guard<std::mutex> lock(peaking_);
      peaksFound_ = true;  // a picture that cannot be searched shows no peaks
    });
  }
  if (onIpv6_ && !serving6_.joinable()) {
    serving6_ = std::thread([this] {
      server6_->listen_after_bind();
      // Also reached when listening fails at once; without it the wait below would never end.
      served6_ = true;
    });
    // Listening before Stop() can be asked, so that Stop() reaches both.
    while (!server6_->is_running() && !served6_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_->listen_after_bind();
}

void StudioServer::Stop() {
  server_->stop();
  server6_->stop();
}

// Walks the words as options with their values and refuses names outside kSettingOptions, among
// them -o and others that name files. Whether a value makes sense is left to ParseOptions.
bool StudioServer::CheckSettingWords(const std::vector<std::string>& words, std::string* error) {
  if (words.size() > kMostSettingWords) {
    *error = "too many settings";
    return false;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() > kLongestWord) {
      *error = "a setting longer than " + std::to_string(kLongestWord) + " characters";
      return false;
    }
    // Without an = find() gives npos, and the name is the whole word.
    const std::string name = word.substr(0, word.find('='));
    const OptionRow* row = FindOptionRow(name);
    if (row == nullptr || !IsSettingOption(name)) {
      *error = "'" + word + "' is not a setting of the picture (the options of vexlar run that shape the result)";
      return false;
    }
    // "--pad=2" already holds its value, so the next word is an option again. A flag has no value,
    // and an attached one can only stand in its own word; neither skips a word.
    const bool separateValue = row->kind != ValueKind::Flag && row->kind != ValueKind::Attached;
    if (separateValue && name.size() == word.size()) ++i;  // its value is the next word
  }
  return true;
}

// Keeps the order of the argument list in ParseSettings, so that the line typed in a shell stands
// for the same options. With no words it is the base command.
std::string StudioServer::CommandLine(const std::vector<std::string>& words) const {
  std::string line = "vexlar run " + ShellWord(config_.picture) + " -o " + ShellWord(config_.result);
  for (const std::string& word : words) line += " " + ShellWord(word);
  return line;
}

bool StudioServer::Allowed(const httplib::Request& request, httplib::Response& response) const {
  // A page of another site that a rebinding DNS name points here names its own host.
  std::string host = request.get_header_value("Host");
  const std::string port = ":" + std::to_string(port_);
  // Strips this server's own port from the end, which also suits the colons in [::1]. With port
  // 8080, "localhost:8080" becomes "localhost", while "localhost:9090" keeps its port and is
  // refused below.
  if (host.size() > port.size() && host.compare(host.size() - port.size(), port.size(), port) == 0)
    host.resize(host.size() - port.size());
  if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") {
    Refuse(response, 403, "the Host header must name this machine's loopback address");
    return false;
  }
  // The page's own requests carry the token in a header; its style sheet and script, which
  // the page names without it, carry the cookie the page came with.
  std::string given =
      request.has_param("token") ? request.get_param_value("token") : request.get_header_value("X-Vexlar-Token");
  // The cookie counts only when query and header gave nothing, so a wrong token in either is
  // refused even beside the right cookie.
  if (given.empty()) given = CookieValue(request.get_header_value("Cookie"), CookieName());
  if (!SameToken(given, config_.token)) {
    Refuse(response, 403, "a request needs the token the studio printed");
    return false;
  }
  return true;
}

void StudioServer::Routes(httplib::Server& server) {
  server.set_payload_max_length(kLargestRequestBody);
  server.set_keep_alive_max_count(100);
  // Runs ahead of all routes, so a route added below is covered as well. Handled ends the request
  // with the refusal that Allowed() wrote.
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    return Allowed(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
  });
  // The handlers keep references to the assets, not to the list, which is a temporary gone after
  // the loop. The array it points at therefore has to outlive the server.
  for (const StudioAsset& asset : StudioAssets()) {
    server.Get(asset.path, [this, &asset](const httplib::Request&, httplib::Response& response) {
      std::string text(reinterpret_cast<const char*>(asset.data), asset.size);
      // Only the page itself hands out the cookie, and a request for it has already shown the
      // token to get here.
      if (std::string(asset.path) == "/")
        response.set_header("Set-Cookie", CookieName() + "=" + config_.token + "; Path=/; HttpOnly; SameSite=Strict");
      response.set_header("Cache-Control", "no-store");
      // Nothing on the page may come from elsewhere.
      response.set_header("Content-Security-Policy",
                          "default-src 'self'; img-src 'self' blob: data:; connect-src 'self'");
      response.set_content(text, asset.type);
    });
  }
  server.Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
    const Json state = {{"picture", config_.picture}, {"result", config_.result}, {"base", CommandLine({})}};
    response.set_content(state.dump(), "application/json");
  });
  server.Get("/api/peaks", [this](const httplib::Request&, httplib::Response& response) {
    // Both fields are read under one lock. Once "ready" is true the list is final, and an empty
    // one means that no peaks were found or the picture could not be searched.
    std::lock_guard<std::mutex> lock(peaking_);
    response.set_content(Json{{"ready", peaksFound_}, {"peaks", PeaksJson(peaks_)}}.dump(), "application/json");
  });
  server.Get("/api/original", [this](const httplib::Request&, httplib::Response& response) {
    // Bare RGBA bytes at the preview's size, empty until a first Compute has loaded the source.
    std::lock_guard<std::mutex> lock(pictures_);
    response.set_content(std::string(original_.begin(), original_.end()), "application/octet-stream");
  });
  server.Post("/api/compute",
              [this](const httplib::Request& request, httplib::Response& response) { Compute(request, response); });
  server.Post("/api/save",
              [this](const httplib::Request& request, httplib::Response& response) { Save(request, response); });
  server.Get("/api/result", [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard<std::mutex> lock(pictures_);
    response.set_content(std::string(shown_.result.begin(), shown_.result.end()), "application/octet-stream");
  });
  server.Get("/api/spectrum", [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard<std::mutex> lock(pictures_);
    if (shown_.spectrum)
      response.set_content(std::string(shown_.spectrum->begin(), shown_.spectrum->end()), "application/octet-stream");
  });
  server.Post("/api/quit", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(Json{{"quit", true}}.dump(), "application/json");
    // A separate thread does the stopping, so this handler can return and let its answer go out.
    std::thread([this] { Stop(); }).detach();
  });
}

namespace {

// The options of a request's settings, parsed as `vexlar run` parses its command line.
bool ParseSettings(const StudioConfig& config, const std::vector<std::string>& words, Options* options,
                   std::string* error) {
  // The check precedes the parsing because ParseOptions takes the whole command line: a second -o
  // among the settings is refused here.
  if (!StudioServer::CheckSettingWords(words, error)) return false;
  // The pointers lead into `config` and `words`, which both outlive the call.
  std::vector<const char*> argv = {"vexlar", "run", config.picture.c_str(), "-o", config.result.c_str()};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The job as run plans it for the picture and the result.
bool JobOf(const StudioConfig& config, const Options& options, MemoryBudget* budget, PictureJob* job,
           std::string* error) {
  // Compute and Save both plan their job here, so the preview is made for the same output as the
  // saved file.
  job->input = config.picture;
  job->output = config.result;
  job->budget = budget;
  return TakeOutputOptions(options, job, error);
}

}  // namespace

// Runs on the peakSearch_ thread and reads the picture for itself, at full size, so its
// frequencies are per pixel of the full picture, as the command line takes them. A failure leaves
// peaks_ empty and is not reported.
void StudioServer::FindPicturePeaks() {
  LoadedPicture loaded;
  GreyPlane grey;
  std::vector<SpectrumPeak> found;
  std::string error;
  // Lives to the end of the function, since the search needs its memory until then; budget_ is
  // shared with Compute and Save.
  MemoryReservation reservation(&budget_);
  PictureWork work;
  work.layerMask = 1;  // one grey plane through the FFT
  if (!ReadPicture(session_, config_.picture, Sized(&reservation, work), &loaded, &error)) return;
  loaded.ToFloatPlanes();
  if (!GreyOfPicture(loaded.raster, 15, config_.picture, &grey, &error) ||
      !FindPeaks(session_, grey, PeakSearch{}, &found, &error))
    return;
  // Taken only to publish the list; held during the search, it would keep /api/peaks waiting
  // throughout.
  std::lock_guard<std::mutex> lock(peaking_);
  for (const SpectrumPeak& peak : found) {
    // A shorter side of 100 pixels gives a radius of 2.5 / 100 = 0.025; one of 800 would give
    // 0.003 and gets the least radius, 0.01.
    const NotchMask notch = DespikeNotch(peak, grey.width, grey.height);
    peaks_.push_back({notch.fx, notch.fy, notch.radius});
  }
}

// Reads the source on the first Compute and keeps it for later ones. The caller holds computing_,
// which guards source_ and the sizes. After a failure sourceRead_ is still false, so the next
// Compute tries again.
bool StudioServer::LoadSource(std::string* error) {
  if (sourceRead_) return true;
  LoadedPicture loaded;
  {
    // The reservation ends with this block, once the picture is in float planes.
    MemoryReservation reservation(&budget_);
    if (!ReadPicture(session_, config_.picture, Sized(&reservation, PictureWork{}), &loaded, error)) return false;
    loaded.ToFloatPlanes();
  }
  fullWidth_ = loaded.raster.width;
  fullHeight_ = loaded.raster.height;
  reduction_ = PreviewReduction(fullWidth_, fullHeight_, config_.longestPreviewSide);
  // A picture that fits is moved and not copied; of a larger one only the reduced copy stays in
  // memory after this function.
  source_ = reduction_ == 1 ? std::move(loaded.raster) : ReducePicture(loaded.raster, reduction_);
  // Drawn before the lock is taken, so that /api/original waits for no more than a move.
  std::vector<uint8_t> drawn = DrawnPixels(source_);
  std::lock_guard<std::mutex> lock(pictures_);
  original_ = std::move(drawn);
  sourceRead_ = true;
  return true;
}

// For a picture of 5000 x 3000 at factor 3 the note gives 1/3 size and 1667 x 1000 of 5000 x 3000.
std::string StudioServer::PreviewNote() const {
  if (reduction_ == 1) return "";
  const auto sides = [](int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); };
  return "Preview at 1/" + std::to_string(reduction_) + " size (" + sides(source_.width, source_.height) + " of " +
         sides(fullWidth_, fullHeight_) + "); Save writes the full size";
}

void StudioServer::Compute(const httplib::Request& request, httplib::Response& response) {
  std::vector<std::string> words;
  Options options;
  std::string error;
  if (!ReadWords(request, &words, &error) || !ParseSettings(config_, words, &options, &error))
    return Refuse(response, 400, error);
  // The number is taken before waiting for computing_, so that the run holding the lock sees it
  // and stops. If 5 is running while 6 and 7 wait, 5 gives up, 6 is refused below and 7 is
  // computed. Settings that do not parse were refused above and so stop nothing.
  const uint64_t generation = ++latest_;
  std::lock_guard<std::mutex> lock(computing_);
  // A later change came while this one waited: it is the one to compute.
  if (generation != latest_) return Refuse(response, 409, "superseded");
  if (config_.beforeCompute) config_.beforeCompute(generation);
  const auto started = std::chrono::steady_clock::now();
  if (!LoadSource(&error)) return Refuse(response, 500, error);
  // Has to follow LoadSource(), which sets reduction_. The page's words stay in full-picture
  // units, and so does the command line in the answer.
  if (reduction_ > 1) options.filtering = ReducedRequest(options.filtering, options.kind, reduction_);
  RunChain chain(options);
  ChainSettings settings = chain.settings();
  settings.paddingNotes = false;
  // The cache outlives the request and is passed by pointer; computing_ keeps two runs from using
  // it at once.
  settings.forwardCache = &forwardCache_;
  // A later change stops this one at the chain's next step.
  settings.stopAsked = [this, generation] { return generation != latest_; };
  PictureJob job;
  if (!JobOf(config_, options, &budget_, &job, &error)) return Refuse(response, 400, error);
  job.spectra.observe = [this](const FrequencyRecord& record) {
    // Writes to spectrum_, which belongs to the holder of computing_, and not to shown_, so a run
    // that fails or is superseded leaves the page's current pictures in place.
    SpectrumPixels(record, &spectrum_);
    ++spectrum_.spectrumNumber;
  };
  FittedPicture fitted;
  // A copy, because the result comes back in this same raster while source_ must stay unfiltered
  // for the next change.
  fitted.loaded.raster = source_;
  StepTimes times;
  // Stands when an exception skips the assignment, so running out of memory is answered with 500
  // and a message.
  JobFailure failure = JobFailure::Work;
  bool done = false;
  try {
    done = ComputeLoadedPicture(session_, job, settings, &times, &fitted, &error, &failure);
  } catch (const std::bad_alloc&) {
    error = config_.picture + ": out of memory";
  }
  // Tested before `done`: a run stopped by a newer change is answered as superseded, not as an
  // error.
  if (generation != latest_) return Refuse(response, 409, "superseded");
  if (!done) return Refuse(response, failure == JobFailure::Usage ? 400 : 500, error);
  // spectrum_ keeps the last spectrum observed, so a run in which `observe` is not called still
  // shows it, under an unchanged spectrumNumber.
  StudioPictures pictures = spectrum_;
  pictures.generation = generation;
  pictures.width = fitted.loaded.raster.width;
  pictures.height = fitted.loaded.raster.height;
  pictures.result = DrawnPixels(fitted.loaded.raster);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const Json answer = {{"generation", generation},
                       {"width", pictures.width},
                       {"height", pictures.height},
                       {"reduction", reduction_},
                       {"note", PreviewNote()},
                       {"spectrumWidth", pictures.spectrumWidth},
                       {"spectrumHeight", pictures.spectrumHeight},
                       {"spectrumNumber", pictures.spectrumNumber},
                       {"centred", pictures.centred},
                       {"kind", pictures.kind},
                       {"command", CommandLine(words)},
                       {"base", CommandLine({})},
                       {"milliseconds", ms},
                       {"steps", times.Describe()}};
  {
    // The swap comes after `answer` was built from `pictures`, which is moved from here, and
    // before the response is filled in, so a page that then asks for /api/result gets this result
    // or a newer one.
    std::lock_guard<std::mutex> shown(pictures_);
    shown_ = std::move(pictures);
  }
  response.set_content(answer.dump(), "application/json");
}

// Filters the picture's file at full size, so the request is not reduced and source_ is not used.
// It takes no number from latest_ and sets no stopAsked: it waits for a running Compute without
// cancelling it, and later changes wait until it is done.
void StudioServer::Save(const httplib::Request& request, httplib::Response& response) {
  std::vector<std::string> words;
  Options options;
  std::string error;
  if (!ReadWords(request, &words, &error) || !ParseSettings(config_, words, &options, &error))
    return Refuse(response, 400, error);
  std::lock_guard<std::mutex> lock(computing_);
  RunChain chain(options);
  PictureJob job;
  if (!JobOf(config_, options, &budget_, &job, &error)) return Refuse(response, 400, error);
  StepTimes times;
  JobFailure failure = JobFailure::Work;
  bool done = false;
  try {
    done = RunPicturePipeline(session_, job, chain.settings(), &times, &error, &failure);
  } catch (const std::bad_alloc&) {
    error = config_.picture + ": out of memory";
  }
  // Usage failures are the request's own, hence 400; the rest are 500.
  if (!done) return Refuse(response, failure == JobFailure::Usage ? 400 : 500, error);
  response.set_content(Json{{"saved", config_.result}, {"command", CommandLine(words)}}.dump(), "application/json");
}

namespace {

std::atomic<bool> stopAsked{false};
// A signal handler may do very little; stopping the servers is not among it, so it sets a flag
// that the watcher thread in RunStudio polls.
extern "C" void AskToStop(int) { stopAsked = true; }

// Opens the address in the desktop's browser, where there is a desktop.
void OpenInBrowser(const std::string& address) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return;
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t child = 0;
  // Started without a shell, so the address needs no quoting. The result is ignored because the
  // address has been printed as well. The cast only suits the C signature.
  posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
}

}  // namespace

// Returns 2 when the result's path is unsuitable, 1 when no port can be had, and 0 after a normal
// stop.
int RunStudio(const LibrarySession& session, const std::string& picture, const std::string& given, int port,
              bool open) {
  std::string error;
  const PictureFormat* format = nullptr;
  std::string result = given;
  if (result.empty()) {
    // NAME-studio.EXT beside the picture, in the picture's format when the host writes it.
    std::filesystem::path path(picture);
    std::string extension = path.extension().string();
    // scans/cat.tif gives scans/cat-studio.tif, or scans/cat-studio.png when the host cannot write
    // the picture's own format.
    if (!OutputFormatFor(picture, &format, &error)) extension = ".png";
    result = (path.parent_path() / (path.stem().string() + "-studio" + extension)).string();
  }
  // Path and format are tested before the server starts, so that a bad result path shows at once
  // and not at the first Save.
  if (!CheckResultsApart({picture}, {{result}, {}, false}, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return 2;
  }
  if (!OutputFormatFor(result, &format, &error)) {
    std::fprintf(stderr, "vexlar: %s: %s\n", result.c_str(), error.c_str());
    return 2;
  }
  StudioServer server(session, {picture, result, "", nullptr});
  if (!server.Bind(port, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, AskToStop);
  std::signal(SIGTERM, AskToStop);
  std::signal(SIGHUP, AskToStop);  // the terminal closed
  // Writing to a connection that the browser has closed would otherwise end the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("vexlar studio: %s\n(Ctrl-C or the page's Quit stops it; Save writes %s)\n", server.Address().c_str(),
              result.c_str());
  // When stdout is a pipe or a file it is buffered, and the address would not appear while the
  // studio runs.
  std::fflush(stdout);
  if (open) OpenInBrowser(server.Address());
  std::atomic<bool> served{false};
  // Turns the signal flag into a Stop() within about 50 ms. `served` ends the loop when Serve()
  // returns for another reason, such as the page's Quit; without it the join below would wait for
  // a signal.
  std::thread watcher([&] {
    while (!served && !stopAsked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
  });
  server.Serve();
  served = true;
  watcher.join();
  std::printf("vexlar studio: stopped\n");
  return 0;
}

}  // namespace cli
