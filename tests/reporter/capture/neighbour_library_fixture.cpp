// A library found only on the search path of the library that opens it.
extern "C" int zlNeighbourAnswer() {
  return 42;
}
