/*
 * Generates numbered test clips with the ffmpeg command line and reads frame numbers back out of
 * decoded pixels. The clips live in one folder object built on first use: asking for availability,
 * a path, bytes or a player triggers it, while listing the clips does not. Bytes and players go
 * through the same path lookup, so they cannot run ahead of the build. When a command fails the
 * folder still exists but is marked not ok, so tests ask for availability first.
 */
#include "media_clips.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include "backends/ffmpeg/ffmpeg_video_source.h"

namespace brivo::test {

namespace fs = std::filesystem;

namespace {

// Three base-5 digits of the frame number, one per colour channel, at levels 40..200:
// wide enough apart to survive YUV conversion and compression.
const char* kNumberedPicture =
    "color=black:s=%dx%d:r=25:d=2,format=rgb24,"
    "geq=r='40*(1+mod(N,5))':g='40*(1+mod(floor(N/5),5))':b='40*(1+mod(floor(N/25),5))'";

// Names, sizes and sound flags must match the commands in Folder's constructor; a row without its
// Make call names a file that does not exist.
const TestClip kClips[] = {
    {"plain.mp4", 160, 120, false},
    {"sound.mp4", 160, 120, true},
    {"odd.mp4", 161, 121, false},
    {"rgb.mkv", 160, 120, true},
};

// The double quotes keep the shell from splitting the filter, whose own single quotes then reach
// ffmpeg intact.
std::string Picture(int w, int h) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kNumberedPicture, w, h);
  return std::string("-f lavfi -i \"") + buf + "\"";
}

const char* kSine = "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=2\"";

class Folder {
 public:
  // The process id keeps parallel test runs out of each other's folder.
  Folder() {
    dir_ = fs::temp_directory_path() / ("brivo_media_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ok_ = std::system("ffmpeg -version > /dev/null 2>&1") == 0;
    if (!ok_) return;
    const std::string h264 = " -c:v libx264 -qp 8 -g 12 -bf 2";
    // The chain stops at the first failed command and leaves ok_ false. The odd-sized clip is
    // yuv444p because 4:2:0 subsampling needs even sides.
    ok_ = Make("plain.mp4", Picture(160, 120) + h264 + " -pix_fmt yuv420p") &&
          Make("sound.mp4", Picture(160, 120) + " " + kSine + h264 +
                                " -pix_fmt yuv420p -c:a aac -b:a 96k -shortest") &&
          Make("odd.mp4", Picture(161, 121) + h264 + " -pix_fmt yuv444p") &&
          Make("rgb.mkv", Picture(160, 120) + " " + kSine +
                              " -c:v ffv1 -pix_fmt bgr0 -c:a libvorbis -shortest") &&
          Make("faststart.mp4", Picture(160, 120) + h264 + " -pix_fmt yuv420p -movflags +faststart") &&
          Make("tone.ogg",
               "-f lavfi -i \"sine=frequency=330:sample_rate=44100:duration=1.5\" -ac 1 -c:a libvorbis") &&
          Make("tone.wav",
               "-f lavfi -i \"sine=frequency=550:sample_rate=22050:duration=1\" -ac 2 -c:a pcm_s16le");
    if (!ok_) return;
    std::ofstream(dir_ / "notes.txt") << "These are not the pictures you are looking for.\n";
    Cut("plain.mp4", "cut.mp4");
    Cut("faststart.mp4", "cut_faststart.mp4");
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool ok() const { return ok_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  bool Make(const std::string& name, const std::string& args) {
    std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " \"" +
                      Path(name) + "\" > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  // Half of plain.mp4 loses the index, which MP4 files carry at the end by default; half of
  // faststart.mp4 keeps it.
  void Cut(const std::string& from, const std::string& to) {
    std::ifstream in(Path(from), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Path(to), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }

  fs::path dir_;
  bool ok_ = false;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// Rounds to the nearest level and accepts at most 14 off it: 86 gives digit 1 (level 80), while
// 100 rounds to level 120, is 20 away and gives -1.
int Digit(uint8_t v) {
  int d = static_cast<int>(std::lround(v / 40.0)) - 1;
  if (d < 0 || d > 4 || std::abs(v - 40 * (d + 1)) > 14) return -1;
  return d;
}

// px is one decoded pixel: B, G, R, A.
int64_t NumberAt(const uint8_t* px) {
  // Frame 37 is drawn as R 120, G 120, B 80, so digits 2, 2, 1 give 2 + 10 + 25.
  int r = Digit(px[2]), g = Digit(px[1]), b = Digit(px[0]);
  if (r < 0 || g < 0 || b < 0) return -1;
  return r + 5 * g + 25 * b;
}

}  // namespace

const TestClip* VideoClips(int* count) {
  *count = static_cast<int>(std::size(kClips));
  return kClips;
}

bool ClipsAvailable() { return TheFolder().ok(); }

std::string ClipPath(const std::string& name) { return TheFolder().Path(name); }

// Returns null when the file cannot be opened.
std::shared_ptr<const std::string> ClipBytes(const std::string& name) {
  std::ifstream in(ClipPath(name), std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream s;
  s << in.rdbuf();
  return std::make_shared<const std::string>(s.str());
}

int64_t FrameNumberOf(const FrameView& view) {
  if (!view) return -1;
  return NumberAt(view.pixels + static_cast<std::ptrdiff_t>(view.height / 2) * view.stride +
                  (view.width / 2) * 4);
}

int64_t FrameNumberOf(const VideoFrame& frame) {
  return NumberAt(frame.Pixel(frame.width() / 2, frame.height() / 2));
}

std::unique_ptr<VideoPlayback> PlayerFor(const std::string& name) {
  std::string error;
  auto source = FfmpegVideoSource::OpenMemory(ClipBytes(name), &error);
  if (!source) return nullptr;
  auto player = std::make_unique<VideoPlayback>();
  player->SetClip(std::move(source));
  return player;
}

}  // namespace brivo::test
