#pragma once

#include <cstddef>
#include <string_view>

namespace velmo {

// A regular file's bytes mapped read-only into memory.
//
// When another program shrinks the file while it is mapped, touching a page
// beyond its new end would end this process with SIGBUS. A process-wide
// SIGBUS handler guards every mapping made here: such a page and all pages
// after it are replaced by zero pages, the access goes on reading zeros and
// the mapping is marked damaged. This holds on every thread, since a fault
// is handled on the thread that touched the page. Faults anywhere else go on
// to the handler that was installed before.
class FileMapping {
public:
    FileMapping() = default;
    // Maps the first `length` bytes (more than 0) of the open regular file
    // `fd`, read-only, and has the system read it ahead. The result maps
    // nothing when the system refuses the mapping or when every guarded
    // place is taken; the caller then reads the file instead.
    static FileMapping Map(int fd, std::size_t length);

    ~FileMapping();
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    bool Mapped() const { return base_ != nullptr; }
    // The mapped bytes; empty when nothing is mapped.
    std::string_view Bytes() const;
    // Some page lay beyond the end of the file when it was touched (the file
    // shrank); it and every page after it read as zeros.
    bool Damaged() const;
    // Lets the system take back the pages read so far: they leave this
    // process's memory and come back from the file when read again.
    void ReleasePages() const;

private:
    void Release() noexcept;

    void* base_ = nullptr;
    std::size_t length_ = 0;
    std::size_t mappedLength_ = 0; // whole pages
    int region_ = -1;              // place in the table the handler reads
};

} // namespace velmo
