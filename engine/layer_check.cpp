// The entry of the layer link checks: it does nothing; linking it is the check.
int main()
{
    return 0;
}
