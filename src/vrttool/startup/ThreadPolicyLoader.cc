// Empty on purpose: this library only names the thread-policy library as
// its dependency (see CMakeLists.txt here).
