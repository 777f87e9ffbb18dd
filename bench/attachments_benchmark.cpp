// The attachments of a report against the command-line tools a user would pick, in one run.
//
// Ratios and goals:
//   BM_Screenshot_Png / BM_ImageMagick_Png8     <= 1 (time: a 1920x1080 window picture from
//                                                memory to a 256-colour PNG file, against
//                                                `convert PPM -colors 256 png8:FILE` on the
//                                                same pixels)
//   counter png_bytes of BM_Screenshot_Png      <= 1.2 x that of BM_ImageMagick_Png8
//   BM_Zip_Log / BM_Zip9_Log                    <= 1 (time: a 5 MB log into an archive at
//                                                level 9, against `zip -9 -q -j`)
// Wall-clock time throughout: the tools' work happens in a child process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "reporter/attach/png_writer.h"
#include "reporter/attach/screen_image.h"
#include "reporter/attach/zip_writer.h"
#include "reporter/support/whole_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& benchFolder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("zl_attach_bench_" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Runs the command without a shell, its output discarded; true when it exited with 0.
bool runTool(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A window as a desktop program shows it: a title bar with a gradient, a toolbar with
// coloured icons, a grid of rows with dark anti-aliased "text", and a picture with many
// colours in one corner.
const zentralog::TScreenImage& windowPicture() {
  static const zentralog::TScreenImage image = [] {
    zentralog::TScreenImage picture = zentralog::TScreenImage::Black(1920, 1080);
    std::mt19937 random(16);
    const auto set = [&](int x, int y, int r, int g, int b) {
      std::uint8_t* p = picture.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(b);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(r);
    };
    for (int y = 0; y < 1080; ++y) {
      for (int x = 0; x < 1920; ++x) {
        if (y < 30) {
          set(x, y, 40 + x * 60 / 1920, 80 + x * 80 / 1920, 160 + y);
        } else if (y < 70) {
          set(x, y, 236, 236, 236);
        } else if (y % 24 == 0 || x % 240 == 0) {
          set(x, y, 200, 200, 200);
        } else {
          set(x, y, (y / 24) % 2 == 0 ? 255 : 246, (y / 24) % 2 == 0 ? 255 : 248, 250);
        }
      }
    }
    for (int icon = 0; icon < 24; ++icon) {
      const int r = static_cast<int>(random() % 256);
      const int g = static_cast<int>(random() % 256);
      const int b = static_cast<int>(random() % 256);
      for (int y = 38; y < 62; ++y) {
        for (int x = 8 + icon * 32; x < 32 + icon * 32; ++x) {
          set(x, y, r, g, b);
        }
      }
    }
    // Rows of text: words made of the glyphs of a small font, each glyph a 6 x 12 bitmap of
    // dark strokes with grey, anti-aliased edges, repeated as rendered text repeats them.
    std::vector<std::array<int, 72>> font(60);
    for (auto& glyph : font) {
      for (int& shade : glyph) {
        shade = random() % 3 == 0 ? static_cast<int>(random() % 4) * 60 : -1;
      }
    }
    for (int row = 3; row < 44; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int letters = static_cast<int>(random() % 28) + 4;
        for (int letter = 0; letter < letters; ++letter) {
          const int left = column * 240 + 6 + letter * 7;
          if (left + 6 >= (column + 1) * 240 || random() % 6 == 0) {
            continue;  // a space
          }
          const auto& glyph = font[random() % font.size()];
          for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 6; ++x) {
              const int shade = glyph[static_cast<std::size_t>(y * 6 + x)];
              if (shade >= 0) {
                set(left + x, row * 24 + 6 + y, shade, shade, shade + 10);
              }
            }
          }
        }
      }
    }
    for (int y = 700; y < 1080; ++y) {
      for (int x = 1400; x < 1920; ++x) {
        set(x, y, (x - 1400) / 2, (y - 700) * 2 / 3, (x + y) % 256);
      }
    }
    return picture;
  }();
  return image;
}

// The picture as a PPM file for ImageMagick.
const fs::path& windowPicturePpm() {
  static const fs::path path = [] {
    const zentralog::TScreenImage& image = windowPicture();
    fs::path file = benchFolder() / "window.ppm";
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.Pixel(x, y);
        const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                             static_cast<char>(p[0])};
        out.write(rgb, 3);
      }
    }
    return file;
  }();
  return path;
}

void BM_Screenshot_Png(benchmark::State& state) {
  const zentralog::TScreenImage& image = windowPicture();
  const fs::path out = benchFolder() / "ours.png";
  std::vector<std::uint8_t> png;
  for (auto _ : state) {
    png.clear();
    if (!zentralog::WritePng(image, png) || !zentralog::writeWholeFile(out, png)) {
      state.SkipWithError("the PNG could not be written");
      return;
    }
  }
  state.counters["png_bytes"] = static_cast<double>(fs::file_size(out));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Screenshot_Png)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagick_Png8(benchmark::State& state) {
  const std::string in = windowPicturePpm().string();
  const std::string out = (benchFolder() / "peer.png").string();
  for (auto _ : state) {
    if (!runTool({"convert", in, "-colors", "256", "png8:" + out})) {
      state.SkipWithError("convert (ImageMagick) did not run");
      return;
    }
  }
  state.counters["png_bytes"] = static_cast<double>(fs::file_size(out));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ImageMagick_Png8)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 5 MB of log text: reports that differ in their numbers, as a log of many errors.
const fs::path& logFile() {
  static const fs::path path = [] {
    fs::path file = benchFolder() / "Program.elf";
    std::ofstream out(file, std::ios::binary);
    std::mt19937 random(5);
    std::size_t written = 0;
    for (int entry = 0; written < 5 * 1024 * 1024; ++entry) {
      std::string text = "ZentraLog 6.0.6\r\n\r\nException:\r\n------------------\r\n";
      text += "  2.1 Date          : Tue, 8 Dec 2026 11:22:" + std::to_string(entry % 60) +
              " +0100\r\n  2.2 Address       : 0000000000" + std::to_string(4000000 + entry) +
              "\r\n  2.7 ID            : " + std::to_string(random()) +
              "\r\n\r\nCall Stack Information:\r\n" + std::string(73, '-') + "\r\n";
      for (int row = 0; row < 30; ++row) {
        text += "|00000000004" + std::to_string(10000 + random() % 90000) +
                "|especificacoes|main.cpp  |     |Procedure" + std::to_string(random() % 500) +
                "   |" + std::to_string(random() % 900) + "[3]|\r\n";
      }
      text += std::string(73, '-') + "\r\n\r\n";
      for (int line = 0; line < 16; ++line) {
        text += "000000007FFC" + std::to_string(1000 + line) + ": ";
        for (int b = 0; b < 16; ++b) {
          text += "0123456789ABCDEF"[random() % 16];
        }
        text += "\r\n";
      }
      text += "\r\n\r\n";
      out << text;
      written += text.size();
    }
    return file;
  }();
  return path;
}

void BM_Zip_Log(benchmark::State& state) {
  const std::string log = logFile().string();
  const std::string archive = (benchFolder() / "ours.zip").string();
  for (auto _ : state) {
    zentralog::TZipWriter writer(archive, "");
    if (!writer.AddFile(log, "Program.elf")) {
      state.SkipWithError("the log could not be added");
      return;
    }
  }
  state.counters["zip_bytes"] = static_cast<double>(fs::file_size(archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(log)));
}
BENCHMARK(BM_Zip_Log)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Zip9_Log(benchmark::State& state) {
  const std::string log = logFile().string();
  const std::string archive = (benchFolder() / "peer.zip").string();
  for (auto _ : state) {
    fs::remove(archive);
    if (!runTool({"zip", "-9", "-q", "-j", archive, log})) {
      state.SkipWithError("zip did not run");
      return;
    }
  }
  state.counters["zip_bytes"] = static_cast<double>(fs::file_size(archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(log)));
}
BENCHMARK(BM_Zip9_Log)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(benchFolder(), ignored);
  return 0;
}
