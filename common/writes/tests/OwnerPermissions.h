#pragma once

// For tests of files that the user may not read or write, run by a plain user or by
// the superuser alike.

// Leaves the permission bits of its files as the only judge of what the calling
// process, and every program it starts from then on, may do with them: every
// capability is dropped for good, among them those that let the superuser read,
// write and search any file. The user stays the same, so the files and folders
// that the process made stay its own, wherever they lie, and their owner's bits
// decide. A plain user, who holds no capability, keeps what it may do. Returns 0,
// or the error that kept a capability in place.
int obeyPermissionBits();
