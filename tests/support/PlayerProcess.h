// Code run as an ordinary player: in a child process that, when the tests run as root, gives up root's
// rights for those of another user first, so that the folder modes and the sticky bit hold for it as
// they do for a player. Files the child must reach lie in folders open to that user (a CTestDir is
// opened with OpenToPlayer).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

// The user the child runs as: another one than root's when the tests run as root, else this one.
uid_t PlayerUid();
// Whether the tests run as root, so that things of a user other than the player's can be planted.
bool CanPlantAnotherUsersThings();
// Lets the player into folder (search and read for all) and makes it the player's when it is root's.
void OpenToPlayer(const std::filesystem::path& folder);
// The status of a child that could not give up root's rights.
constexpr int kPlayerNotMade = 125;
// Runs body in the child as the player; its stderr goes to err. The child's exit status is body's
// result, from 0 to 124 (128 + the signal when it is killed, kPlayerNotMade, or -1 when it cannot be
// started).
int RunAsPlayer(const std::function<int()>& body, std::string* err);
