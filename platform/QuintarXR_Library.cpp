// Translation unit of the plug-in shared library: the component libraries are
// linked in whole, and the version script decides what a host can see.
