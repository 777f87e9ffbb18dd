/* A stand-in for the web library whose sessions can never be made: curl_easy_init answers
 * null, so every connection fails to open. Built as a shared object that the web binding
 * loads by name. */
#include <stddef.h>

void* curl_easy_init(void) {
  return NULL;
}
int curl_easy_setopt(void* handle, int option, ...) {
  (void)handle;
  (void)option;
  return 2;
}
int curl_easy_perform(void* handle) {
  (void)handle;
  return 2;
}
void curl_easy_cleanup(void* handle) {
  (void)handle;
}
int curl_easy_getinfo(void* handle, int info, ...) {
  (void)handle;
  (void)info;
  return 2;
}
void curl_easy_reset(void* handle) {
  (void)handle;
}
const char* curl_easy_strerror(int code) {
  (void)code;
  return "Failed initialization";
}
void* curl_slist_append(void* list, const char* text) {
  (void)text;
  return list;
}
void curl_slist_free_all(void* list) {
  (void)list;
}
