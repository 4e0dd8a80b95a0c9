// The active bonuses' field fixture serves the passive bonuses as well: they
// play on the same kind of field, with the same profile and boosters panel.
#include "../bonuses/bonus_fixture.cpp"
