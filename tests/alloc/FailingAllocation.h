// Makes one allocation fail as when memory runs out: once armed, the allocations through operator new
// made on any thread but the arming one are counted, and the Nth of them throws std::bad_alloc (the
// nothrow forms give null). Only this test program replaces operator new.
#pragma once

// n below 1: none fails, the allocations are only counted. Counting starts again from 0.
void ArmFailingAllocation(long n);
void DisarmFailingAllocation();
// The allocations counted since the arming, the failed one included.
long CountedAllocations();
