#include "core/FileMapping.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace velmo {

namespace {

// The mappings the SIGBUS handler repairs. The handler may run at any moment
// on any thread, so it reads this table only through lock-free atomics and
// allocates nothing; a place is claimed and freed with atomics too.
struct Region {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0}; // 0 while the place guards nothing
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kRegionCount = 64;
Region regions[kRegionCount];

// Both are set once, before the handler is installed.
std::uintptr_t pageSize = 0;
struct sigaction previousAction {};

// Hands a signal that is none of ours to the handler installed before.
void PassOn(int signal, siginfo_t* info, void* context) {
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction != nullptr)
            previousAction.sa_sigaction(signal, info, context);
        return;
    }
    const bool sent = info == nullptr || info->si_code <= 0;
    if (previousAction.sa_handler == SIG_IGN && sent)
        return;
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    // The default action: a fault repeats as soon as this returns and ends
    // the program as it would have without us; a sent signal is raised again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (sent)
        ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    // Only a fault (si_code above 0) carries the address that was touched.
    if (info != nullptr && info->si_code > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (Region& region : regions) {
            const std::uintptr_t begin = region.begin.load();
            const std::uintptr_t end = region.end.load();
            if (begin == 0 || address < begin || address >= end)
                continue;
            const std::uintptr_t page = address & ~(pageSize - 1);
            void* const zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED)
                break;
            region.damaged.store(true);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

bool InstallHandler() {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (::sigaction(SIGBUS, nullptr, &previousAction) != 0)
        return false;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
}

bool HandlerInstalled() {
    static const bool installed = InstallHandler();
    return installed;
}

int Register(std::uintptr_t begin, std::uintptr_t end) {
    for (int i = 0; i < kRegionCount; ++i) {
        bool expected = false;
        if (!regions[i].taken.compare_exchange_strong(expected, true))
            continue;
        regions[i].damaged.store(false);
        regions[i].end.store(end);
        regions[i].begin.store(begin);
        return i;
    }
    return -1;
}

void Unregister(int i) {
    regions[i].begin.store(0);
    regions[i].end.store(0);
    regions[i].taken.store(false);
}

} // namespace

FileMapping FileMapping::Map(int fd, std::size_t length) {
    FileMapping mapping;
    if (length == 0 || !HandlerInstalled())
        return mapping;
    const std::size_t mappedLength = (length + pageSize - 1) & ~(pageSize - 1);
    void* const base = ::mmap(nullptr, mappedLength, PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED)
        return mapping;
    // The file is read ahead at once, while its pages come into the mapping
    // on first touch: readers on several threads take the faults together.
    (void)::madvise(base, mappedLength, MADV_WILLNEED);
    const auto begin = reinterpret_cast<std::uintptr_t>(base);
    const int region = Register(begin, begin + mappedLength);
    if (region < 0) {
        ::munmap(base, mappedLength);
        return mapping;
    }
    mapping.base_ = base;
    mapping.length_ = length;
    mapping.mappedLength_ = mappedLength;
    mapping.region_ = region;
    return mapping;
}

FileMapping::~FileMapping() {
    Release();
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), length_(std::exchange(other.length_, 0)),
      mappedLength_(std::exchange(other.mappedLength_, 0)),
      region_(std::exchange(other.region_, -1)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        Release();
        base_ = std::exchange(other.base_, nullptr);
        length_ = std::exchange(other.length_, 0);
        mappedLength_ = std::exchange(other.mappedLength_, 0);
        region_ = std::exchange(other.region_, -1);
    }
    return *this;
}

std::string_view FileMapping::Bytes() const {
    return base_ == nullptr ? std::string_view()
                            : std::string_view(static_cast<const char*>(base_), length_);
}

bool FileMapping::Damaged() const {
    return region_ >= 0 && regions[region_].damaged.load();
}

void FileMapping::ReleasePages() const {
    if (base_ != nullptr)
        (void)::madvise(base_, mappedLength_, MADV_DONTNEED);
}

void FileMapping::Release() noexcept {
    if (base_ == nullptr)
        return;
    // The handler stops guarding the range before it is given back.
    Unregister(region_);
    ::munmap(base_, mappedLength_);
    base_ = nullptr;
    length_ = mappedLength_ = 0;
    region_ = -1;
}

} // namespace velmo
