// Makes allocations fail as when memory runs out. Armed with ArmFailingAllocation, the allocations
// through operator new made on any thread but the arming one are counted; armed with
// ArmFailingAllocationHere, only those of the arming thread. The Nth counted one fails, and so do the
// next inRow - 1 of them. A failed attempt calls the new handler when there is one and tries again, as
// the standard operator new does; without one it throws std::bad_alloc (the nothrow forms give null).
// Armed with ArmFailingNullHere, only the nothrow forms of the arming thread are counted and fail, as
// malloc fails: a null result, never an exception, and the new handler is not called (a run's handler
// does not get memory back for them). Only this test program replaces operator new.
#pragma once

// n below 1: none fails, the allocations are only counted. Counting starts again from 0.
void ArmFailingAllocation(long n, long inRow = 1);
void ArmFailingAllocationHere(long n, long inRow = 1);
void ArmFailingNullHere(long n);
void DisarmFailingAllocation();
// The allocations counted since the arming, the failed ones included.
long CountedAllocations();
