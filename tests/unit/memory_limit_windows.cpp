// SPDX-License-Identifier: Zlib
// Windows has no limit on a process's address space; the nearest is a job object's limit on the
// memory a process commits, which this process puts on itself.

#include <windows.h>

#include <cstddef>

bool LimitCommittedMemory(std::size_t bytes) {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = bytes;
    return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits) &&
           AssignProcessToJobObject(job, GetCurrentProcess());
}
