// Compiles the precompiled test-framework header that every test program reuses.
