#pragma once

// Named temporary files that a signal which ends the process must not leave behind. Where the
// system cannot make an unnamed file (a file system without O_TMPFILE, such as vfat, NTFS
// through FUSE or many network ones, or no /proc), an output is written under a name beside
// its target until it is renamed into place; Ctrl-C, SIGTERM, SIGHUP, a write past the
// file-size limit (SIGXFSZ, ulimit -f) or one to a pipe whose reader left (SIGPIPE, as in
// `2>&1 | head`) would leave it there, partial or whole. While a name is
// held here, those signals first remove it, then end the process as they would have. A handler
// the program set for them itself, or a signal ignored, is left alone.
class NamedTemporary {
  public:
    // path must stay valid until Release or destruction. Holds nothing when all slots are in use.
    explicit NamedTemporary(const char* path);
    ~NamedTemporary();
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    void Release();  // the name is renamed or removed: a signal leaves it alone

  private:
    int slot_ = -1;
};
