#pragma once
// Who may serve a channel's pipes: the checks each side makes of the process that serves
// the pipe it opens, so that a foreign local process cannot take a page's channel over.

// Whether `processId` is this process (single-process mode) or one it started: its
// recorded parent is this process and it began after this process did, so the reused id
// of an earlier process does not pass. The engine starts every page process of a host.
bool startedByThisProcess(unsigned long processId);
