// Logic that shows a refusal in the box itself.
void Finish()
{
    try {
        Mark();
    } catch (const EPYCException &e) {
        ShowRefusal(e.message());
    }
}
