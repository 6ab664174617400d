/* Does nothing: linked to the system libraries a preview needs (and nothing of ours), its run
 * is the start-up no preview can go below. */
int main(void) { return 0; }
