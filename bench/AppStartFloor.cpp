// The floor of bench_app_start: a program that does nothing, linked against
// every library txv4 links (none dropped for being unused), so that starting
// it costs what loading and relocating those libraries costs and no more.
int main()
{
    return 0;
}
