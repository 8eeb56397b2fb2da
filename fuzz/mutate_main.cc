// A small mutation driver for the libFuzzer harnesses where libFuzzer is not available (g++, or
// a clang too old for this code): it reads the seed files of a folder, then for the given number
// of seconds feeds LLVMFuzzerTestOneInput with seeds changed by a few random edits (bit flips,
// random bytes, cuts, duplicated and deleted runs). Build it with the sanitizers on; a crash or
// a sanitizer report is the finding, and the input that caused it is written to ./crash-input.
//
//   <harness>_mutate SEED_DIR SECONDS [RANDOM_SEED]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string current;

void save_current() { std::ofstream("crash-input", std::ios::binary) << current; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEED_DIR SECONDS [RANDOM_SEED]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    seeds.push_back(ss.str());
  }
  if (seeds.empty()) return 2;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[2]));
  std::mt19937_64 rng(argc > 3 ? std::stoull(argv[3]) : std::random_device{}());
  std::atexit(save_current);  // reached on a sanitizer report's exit as well
  auto pick = [&](size_t n) {
    return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
  };
  size_t runs = 0;
  for (const std::string& s : seeds) {
    current = s;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  while (std::chrono::steady_clock::now() < until) {
    std::string in = seeds[pick(seeds.size())];
    const size_t edits = 1 + pick(8);
    for (size_t e = 0; e < edits && !in.empty(); ++e) {
      size_t at = pick(in.size());
      switch (pick(5)) {
        case 0:
          in[at] = static_cast<char>(in[at] ^ (1u << pick(8)));
          break;
        case 1:
          in[at] = static_cast<char>(pick(256));
          break;
        case 2:
          in.resize(at + 1);
          break;
        case 3:
          in.insert(at, in.substr(pick(in.size()), 1 + pick(64)));
          break;
        case 4:
          in.erase(at, 1 + pick(64));
          break;
      }
    }
    current = in;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.data()), in.size());
    ++runs;
  }
  current.clear();
  std::printf("%zu mutated inputs, no crash\n", runs);
  return 0;
}
