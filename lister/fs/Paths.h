// Textual path helpers of the lister ("/" is the only separator), and the one way
// both front ends turn a typed start folder into the folder that is walked.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Collapses every run of "/" to one, then drops one trailing "/".
// "/" and "//" give "" (which the walker takes as the root). Idempotent.
std::string NormalizeFolderPath(std::string_view path);

// Makes `path` absolute by text alone; touches the file system only to read the
// current folder (getcwd; "/" when even that fails: callers that must not build on
// such a guess use ResolveStartFolder). A relative path is joined to the current
// folder; "." segments are removed; ".." removes the name before it (".." above the
// root is dropped). Repeated separators are kept, and a trailing "/" stays only
// when the input ended with one. The result always starts with "/".
std::string FullPathOf(std::string_view path);

// ResolveStartFolder's `error` when a relative text was typed and the current
// folder cannot be found (it was deleted, or lies outside this process's root):
// nothing sure can be built on it. Never an errno (those are positive).
inline constexpr int kCurrentFolderUnknown = -1;

// A typed start folder, resolved.
struct StartFolder {
    // The absolute path the typed text names, resolved by text alone as FullPathOf
    // does (so "link/.." is the folder holding "link", as a shell's cd takes it),
    // with repeated and trailing separators dropped: "/" for the root. This is the
    // folder to walk, and the one the listing's full paths are built on. Empty when
    // `error` is kCurrentFolderUnknown, and for an empty text or one holding a NUL.
    std::string path;
    // 0 when an existing folder (links followed) is at `path`; kCurrentFolderUnknown
    // (see above); otherwise the errno of the test: ENOENT (also for an empty text),
    // ENOTDIR, EACCES (a folder on the way cannot be searched), ELOOP, ENAMETOOLONG
    // (one name over the system's limit), EINVAL (the text holds a NUL), EMFILE, ...
    int error = 0;
};

// Resolves `typed` (relative to the current folder, or absolute) and tests that a
// folder is there. The test opens the path one name at a time from the root, as
// the walk does, so it holds for paths of any length (past PATH_MAX too). It needs
// permission to search every folder on the way, not to read the last one: a folder
// that cannot be read is still found (the walk then reports it).
StartFolder ResolveStartFolder(std::string_view typed);

// Whether ResolveStartFolder(path) finds an existing folder. False for an empty
// text, a text holding a NUL and anything that cannot be reached.
bool FolderExists(std::string_view path);

}  // namespace tavrin
