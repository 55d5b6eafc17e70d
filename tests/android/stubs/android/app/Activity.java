package android.app;

public class Activity extends android.content.Context {
    protected void onCreate(android.os.Bundle state) {}
    protected void onResume() {}
    protected void onDestroy() {}
    public void onBackPressed() {}
    public final void runOnUiThread(Runnable action) {}
    public void addContentView(android.view.View view, android.view.ViewGroup.LayoutParams params) {}
}
