#pragma once

#include <cstdint>

// The file calls that can fail, as far as the error number depends on them.
enum class FileCall { Delete, Rename, Open, Create, Read, Write, Sync, Close };

// The points of the program that a run-time error message names after
// "pgm-ctr:", numbered in the order of the run: 10xx deleting the old
// backup, 11xx the rename, 12xx the counting pass, 13xx opening the files
// of the copy pass, 15xx the copy pass, 16xx finishing the new file.
enum class ProgramPoint : uint16_t {
    deleteBackup = 1020,
    renameSource = 1100,
    countBuffer = 1205,
    countOpen = 1210,
    countRewind = 1215,
    countRead = 1220,
    countTooManyLines = 1230,
    countLineTooLong = 1240,
    copyOpenBackup = 1310,
    copyCreateSource = 1320,
    copyBuffers = 1330,
    copyRead = 1510,
    copyLineTooLong = 1520,
    copyWrite = 1530,
    syncSource = 1610,
    closeSource = 1620,
};

// Run-time error numbers that are not taken from errno.
constexpr int errTooManyLines = 6;
constexpr int errNoMemory = 7;
constexpr int errLineTooLong = 15;
constexpr int errAccessDenied = 75;

/// Maps the errno of a failed file call onto the run-time error number; directoryGone tells
/// that the directory the call worked in no longer exists.
int runtimeErrorNumber(int errnoValue, FileCall call, bool directoryGone);
