// The source of the program that precompiles the test programs' shared header; GoogleTest's main runs no test.
