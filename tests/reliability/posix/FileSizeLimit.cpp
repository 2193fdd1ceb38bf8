// RLIMIT_FSIZE: a write past the limit fails with EFBIG once SIGXFSZ, which would end the
// process, is ignored.
#include "reliability/FileSizeLimit.h"

#include <signal.h>
#include <sys/resource.h>

namespace telo::test {

struct FileSizeLimit::Saved {
  rlimit limit;
  struct sigaction signal;
};

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  auto saved = std::make_unique<Saved>();
  if (getrlimit(RLIMIT_FSIZE, &saved->limit) != 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (sigaction(SIGXFSZ, &ignore, &saved->signal) != 0) return;
  rlimit limited = saved->limit;
  limited.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
    sigaction(SIGXFSZ, &saved->signal, nullptr);
    return;
  }
  m_saved = std::move(saved);
}

FileSizeLimit::~FileSizeLimit() {
  if (!m_saved) return;
  setrlimit(RLIMIT_FSIZE, &m_saved->limit);
  sigaction(SIGXFSZ, &m_saved->signal, nullptr);
}

}  // namespace telo::test
