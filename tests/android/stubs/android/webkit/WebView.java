package android.webkit;

public class WebView extends android.view.View {
    public WebView(android.content.Context context) { super(context); }
    public void setWebViewClient(WebViewClient client) {}
    public void loadUrl(String url) {}
    public void destroy() {}
}
