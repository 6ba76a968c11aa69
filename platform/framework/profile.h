// The profile (INI) file engine of every back end: the simulated desktop, X11 and
// Windows read and write peepkin.ini through this one code, so a file reads the
// same on each system.
//
// The engine works on the file's text; reading the file, replacing it and the
// system's text encoding are the system's (CProfileFiles).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Longest value a read returns, as with a 256-byte buffer.
inline constexpr size_t kProfileValueMax = 255;

// The files the engine reads and changes, as a system keeps them.
class CProfileFiles {
public:
    enum class Read { kOk, kMissing, kFailed };

    virtual ~CProfileFiles() = default;
    // The whole file at path; kMissing when there is none. A read changes
    // nothing: other programs read the file while a save is at work.
    virtual Read ReadAll(const std::string& path, std::string& text) = 0;
    // Removes what a save cut short left beside the file, unless a save at work
    // holds it: for the program's start. Files that a save leaves nothing
    // beside have nothing to remove.
    virtual void RemoveLeftovers(const std::string& path) { static_cast<void>(path); }
    // Whether the file that is there may be changed: not one the user made read-only.
    virtual bool MayChange(const std::string& path) = 0;
    // Gives the file at path the text. Where a new file can be made beside it, in
    // one step: a reader sees the old file or the new one, and a failure leaves
    // the old one whole. sharedPrefix bytes at the start of the file stay as they
    // are, for a system that has to write the file in place.
    virtual bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) = 0;
    // A file that starts with a UTF-8 byte-order mark holds UTF-8; the program's
    // names and values are in the system's own code page. Both ways.
    virtual std::string SystemFromUtf8(std::string_view text) = 0;
    virtual std::string Utf8FromSystem(std::string_view text) = 0;
};

// A file layer over another, for a system that keeps the files elsewhere than
// their paths say (the simulated desktop's, under its root) or does more on a
// save (making the settings folder): it writes only what differs.
class CProfileFilesOver : public CProfileFiles {
public:
    explicit CProfileFilesOver(CProfileFiles& files) : m_files(files) {}

    Read ReadAll(const std::string& path, std::string& text) override {
        return m_files.ReadAll(Where(path), text);
    }
    void RemoveLeftovers(const std::string& path) override { m_files.RemoveLeftovers(Where(path)); }
    bool MayChange(const std::string& path) override { return m_files.MayChange(Where(path)); }
    bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) override {
        return m_files.Replace(Where(path), text, sharedPrefix);
    }
    std::string SystemFromUtf8(std::string_view text) override { return m_files.SystemFromUtf8(text); }
    std::string Utf8FromSystem(std::string_view text) override { return m_files.Utf8FromSystem(text); }

protected:
    // Where the file that path names is.
    virtual std::string Where(const std::string& path) const { return path; }

private:
    CProfileFiles& m_files;
};

// The characters of UTF-8 text as a profile file's reader takes them: a lead
// byte and the continuation bytes that follow it make one character, or one
// U+FFFD when they are too few or encode no character; a stray byte is one
// U+FFFD. No byte after a bad sequence is lost.
std::u32string CodePointsFromUtf8(std::string_view text);

// The value of key in section of the file at path, cut to kProfileValueMax
// characters, or def (cut the same way, and without trailing blanks) when the
// file, the section or the key is missing, or the key has no '='. Section and
// key names match regardless of ASCII case. A UTF-16 file reads as missing.
std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              const std::string& path, CProfileFiles& files);

// Sets key in section to value: replaces the key's value where it exists,
// otherwise adds the key to the section, the section to the file, or creates the
// file. Every other byte of the file stays as it was. Returns whether the file
// now holds the value: false also for an empty name, a name holding '=', '[',
// ']', a line end or NUL, a value with a CR, NUL or LF anywhere but at its end,
// and a UTF-16 file, which is left as it is.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path, CProfileFiles& files);
