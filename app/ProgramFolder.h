// Where the running program lies, and the files that live beside it (swatches, tips, help).
#pragma once

#include <cstddef>
#include <string>

// The program file by a path the shell starts a program from, short enough that `room` more characters put
// around it by the caller still leave it shorter than MAX_PATH: the plain one, else the one through the
// folder's short form. Empty when neither fits or the path cannot be read.
std::string ProgramFilePath(size_t room);
// The program file's folder without a trailing backslash; empty when unknown.
std::string ProgramFolder();
// A path through which the file functions reach the file (or folder) `name` in the program folder, or the
// program folder itself for an empty name, with room for `room` more characters that the caller appends
// (the file dialogs' "\*", a writer's temporary names): the plain one while all of it stays shorter than
// MAX_PATH, else the one through the folder's short form. Empty when neither fits or the folder is unknown:
// the caller then reads, writes and deletes nothing, since "\name" would be a file at the root of the
// current drive.
std::string ProgramFolderFile(const std::string& name, size_t room = 0);
