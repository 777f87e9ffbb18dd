/* A shared library with one function, which the loader can unload again. */
int zlPlainModuleFunction(int value) {
  return value * 5 + 2;
}
