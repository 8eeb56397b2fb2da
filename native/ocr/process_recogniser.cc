/*
 * Runs recognition in a child process. recognise() refuses empty or oversized input, spawns the
 * helper with pipes on its standard input and output, and feeds the image and collects the answer
 * in one poll loop under a deadline. It then reaps the child and maps its exit status to
 * observations, the helper's own failure text, or kRunFailed. run_ocr_helper is the child's side:
 * it reads the image, recognises it, writes JSON or the failure text, and returns the exit status.
 * Closed descriptors are held as -1 throughout, which is how the loop tells which pipe ends remain
 * open.
 */
#include "native/ocr/process_recogniser.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "native/base/json.h"

extern char** environ;

namespace kova {

namespace {

// Setting -1 makes a repeated close harmless and lets callers test >= 0 for an open end.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Parses the helper's answer; anything malformed is a failed run.
OcrResult parse_answer(const std::string& text) {
  // With exceptions off, unparsable text gives a value that is not an array, so it fails as
  // kRunFailed instead of throwing.
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return std::unexpected(std::string(kRunFailed));
  std::vector<OcrObservation> out;
  for (const Json& e : j) {
    if (!e.is_object()) return std::unexpected(std::string(kRunFailed));
    auto text_it = e.find("text");
    if (text_it == e.end() || !text_it->is_string())
      return std::unexpected(std::string(kRunFailed));
    OcrObservation o;
    o.text = *text_it;
    // All four box numbers are required: {"text":"a","x":0} fails on the missing y.
    for (auto [key, into] : {std::pair{"x", &o.x}, {"y", &o.y}, {"w", &o.w}, {"h", &o.h}}) {
      auto it = e.find(key);
      if (it == e.end() || !it->is_number()) return std::unexpected(std::string(kRunFailed));
      *into = it->get<double>();
    }
    out.push_back(std::move(o));
  }
  return out;
}

class ProcessRecogniser : public Recogniser {
 public:
  ProcessRecogniser(std::filesystem::path helper, std::chrono::milliseconds deadline)
      : helper_(std::move(helper)), deadline_(deadline) {}

  OcrResult recognise(std::string_view bytes) override {
    if (bytes.empty()) return std::unexpected(std::string(kImageReadFailed));
    // Refused here already: no use piping 32 MiB to a helper that refuses them.
    if (bytes.size() > kMaxImageBytes) return std::unexpected(image_too_large_bytes(bytes.size()));

    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of any program this process starts. The dup2 in the file
    // actions gives the helper its stdin and stdout without that flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return fail("pipe");
    if (::pipe2(out, O_CLOEXEC) != 0) {
      close_fd(in[0]);
      close_fd(in[1]);
      return fail("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string path = helper_.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends at once. Otherwise the read end of the output would never
    // see end of file after the helper exits, and the loop would wait until the deadline.
    close_fd(in[0]);
    close_fd(out[1]);
    if (rc != 0) {
      close_fd(in[1]);
      close_fd(out[0]);
      std::fprintf(stderr, "[kova-ocr] cannot start %s: %s\n", path.c_str(),
                   std::generic_category().message(rc).c_str());
      return std::unexpected(std::string(kRequestFailed));
    }

    // Write the image and read the answer together, so neither side waits on a full pipe.
    // SIGPIPE is held back on this thread meanwhile: a helper that ended before reading it all
    // gives EPIPE here instead of ending the app.
    sigset_t pipe_signal, old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    std::string answer;
    size_t written = 0;
    bool timed_out = false;
    const auto until = std::chrono::steady_clock::now() + deadline_;
    while (out[0] >= 0) {
      // Closing the helper's stdin once every byte is written gives it end of file, so it can stop
      // reading and answer.
      if (written == bytes.size()) close_fd(in[1]);  // end of the image
      pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        timed_out = true;
        break;
      }
      // Once stdin is closed only the output is polled, matching the count of 2 or 1.
      int n = ::poll(fds, in[1] >= 0 ? 2 : 1, static_cast<int>(left.count()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      // POLLERR and POLLHUP also lead to a write, so a helper gone from its stdin shows up as a
      // write error that closes the end.
      if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
        ssize_t w = ::write(in[1], bytes.data() + written, bytes.size() - written);
        if (w > 0)
          written += static_cast<size_t>(w);
        else if (w < 0 && errno != EAGAIN && errno != EINTR)
          close_fd(in[1]);  // it stopped reading
      }
      // The loop ends only at end of file or a read error on the output, at the deadline, or when
      // poll fails.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[16384];
        ssize_t r = ::read(out[0], buf, sizeof buf);
        if (r > 0)
          answer.append(buf, static_cast<size_t>(r));
        else if (r == 0 || (errno != EAGAIN && errno != EINTR))
          close_fd(out[0]);
      }
    }
    close_fd(in[1]);
    close_fd(out[0]);
    // Takes any SIGPIPE that came while blocked, with a zero timeout, so restoring the mask does
    // not deliver it.
    const timespec now{};
    while (sigtimedwait(&pipe_signal, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    // Only a timed-out helper is killed. Otherwise its stdout has reached end of file and waitpid
    // waits for it to exit by itself.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) {
      std::fprintf(stderr, "[kova-ocr] the recogniser took longer than %lld s and was stopped\n",
                   static_cast<long long>(deadline_.count() / 1000));
      return std::unexpected(std::string(kRunFailed));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return parse_answer(answer);
    // Exit status 1 with non-empty text under 512 bytes is passed on as the helper's own failure.
    // Empty or longer text falls through to kRunFailed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !answer.empty() && answer.size() < 512) {
      return std::unexpected(answer);  // the helper's own failure text
    }
    std::fprintf(stderr, "[kova-ocr] the recogniser ended abnormally (%s %d)\n",
                 WIFSIGNALED(status) ? "signal" : "status",
                 WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return std::unexpected(std::string(kRunFailed));
  }

 private:
  static OcrResult fail(const char* what) {
    std::fprintf(stderr, "[kova-ocr] %s: %s\n", what,
                 std::generic_category().message(errno).c_str());
    return std::unexpected(std::string(kRequestFailed));
  }

  std::filesystem::path helper_;
  std::chrono::milliseconds deadline_;
};

}  // namespace

// A non-empty KOVA_OCR_HELPER wins. When /proc/self/exe cannot be read, the bare name is returned
// and posix_spawn resolves it as a path.
std::filesystem::path default_ocr_helper() {
  if (const char* env = std::getenv("KOVA_OCR_HELPER"); env && *env) return env;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "kova-ocr";
  return self.parent_path() / "kova-ocr";
}

std::unique_ptr<Recogniser> make_process_recogniser(std::filesystem::path helper,
                                                    std::chrono::milliseconds deadline) {
  return std::make_unique<ProcessRecogniser>(std::move(helper), deadline);
}

int run_ocr_helper(Recogniser& recogniser, int in_fd, int out_fd) {
  std::string image;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(in_fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    image.append(buf, static_cast<size_t>(r));
    // Stops after the first chunk that passes the limit. recognise() then refuses the image with
    // image_too_large_bytes, with the rest left unread.
    if (image.size() > kMaxImageBytes) break;  // refused below without reading the rest
  }
  OcrResult result = recogniser.recognise(image);
  std::string answer = result ? observations_json(*result) : result.error();
  for (size_t done = 0; done < answer.size();) {
    ssize_t w = ::write(out_fd, answer.data() + done, answer.size() - done);
    if (w < 0 && errno == EINTR) continue;
    // A failed or empty write returns 1 even when recognition succeeded, since the app could not
    // read a whole answer.
    if (w <= 0) return 1;
    done += static_cast<size_t>(w);
  }
  return result ? 0 : 1;
}

}  // namespace kova
