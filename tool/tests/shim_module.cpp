// A module of nothing: its entry points are kivrande.so's, which it links.
