// Shared platform services live beside this file (sound, shader runtime).
